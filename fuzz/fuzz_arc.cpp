// sources: catalog/arc_scan.cpp catalog/name_record.cpp catalog/buffers.cpp
// Feeds arbitrary bytes to the ARC member reader as an archive file. The
// reader must take no byte that it did not read and must come to an end:
// every header advances the position by at least 29 bytes without wrapping,
// and a position past the end reads nothing.
#include <cstdint>
#include <cstdlib>

#include "catalog/name_record.h"
#include "fuzz/fuzz_archive_source.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  FuzzArchive archive(data, size);
  scan_arc_members(archive);
  if (archive.reads() > size / 29 + 2) std::abort();
  if (arc_member_count > size / 29 + 1) std::abort();
  for (std::uint32_t i = 0; i < arc_member_count; ++i) {
    const name_record& r = member_names.data()[i];
    if (r.text[8] != '.' || r.text[12] != '\0') std::abort();
  }
  return 0;
}
