// name_list.cpp: writing sorted name lists and archive blocks to the catalog.
#include "catalog/name_list.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

bool write_name_list(dos::FILE* stream, name_record* list,
                     std::uint32_t count) {
  if (count == 0) return true;
  // memcmp compares as unsigned bytes, which is the catalog's order; a
  // record holds no zero byte before its terminator, so comparing its 12
  // bytes is comparing it as a zero-terminated text.
  // Compared as two big-endian numbers, the same order as memcmp's
  // without a call per comparison.
  std::sort(list, list + count, [](const name_record& a, const name_record& b) {
    if constexpr (std::endian::native != std::endian::little) {
      return std::memcmp(a.text, b.text, 12) < 0;
    }
    std::uint64_t a8, b8;
    std::memcpy(&a8, a.text, 8);
    std::memcpy(&b8, b.text, 8);
    if (a8 != b8) return __builtin_bswap64(a8) < __builtin_bswap64(b8);
    std::uint32_t a4, b4;
    std::memcpy(&a4, a.text + 8, 4);
    std::memcpy(&b4, b.text + 8, 4);
    return __builtin_bswap32(a4) < __builtin_bswap32(b4);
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
