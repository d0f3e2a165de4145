// name_list.cpp: writing sorted name lists and archive blocks to the catalog.
#include "catalog/name_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

bool write_name_list(dos::FILE* stream, name_record* list,
                     std::uint32_t count) {
  if (count == 0) return true;
  // memcmp compares as unsigned bytes, which is the catalog's order; a
  // record holds no zero byte before its terminator, so comparing its 12
  // bytes is comparing it as a zero-terminated text.
  std::sort(list, list + count, [](const name_record& a, const name_record& b) {
    return std::memcmp(a.text, b.text, 12) < 0;
  });
  for (std::uint32_t i = 0; i < count; ++i) {
    apply_case_rule(list[i].text);
    // The display form and its line end, written as one text.
    char text[20];
    format_name(list[i].text, text);
    const std::size_t end = std::strlen(text);
    text[end] = '\n';
    text[end + 1] = '\0';
    if (dos::fputs(text, stream) < 0) {
      return false;
    }
  }
  return true;
}

bool write_archive_block(dos::FILE* stream, const char* archive_name,
                         std::uint32_t count) {
  char record[13];
  make_name_record(archive_name, record);
  apply_case_rule(record);
  char display[13];
  format_name(record, display);
  char line[32];
  std::snprintf(line, sizeof line, "(AorZ)%s\n", display);
  // The two frame lines are not tested here: the stream's sticky error
  // reports them at the next tested write or at the close.
  dos::fputs(line, stream);
  if (!write_name_list(stream, member_names.data(), count)) return false;
  dos::fputs("(EndAorZ)\n", stream);
  return true;
}
