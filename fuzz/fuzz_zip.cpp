// sources: catalog/zip_scan.cpp catalog/name_record.cpp catalog/buffers.cpp
// Feeds arbitrary bytes to the ZIP member reader as an archive file. The
// reader must take no byte that it did not read (archive_buffer is marked
// unreadable outside the latest read) and must come to an end: every file
// header it takes advances at least 46 bytes into the file, so the reads and
// the records are bounded by the file's length.
#include <cstdint>
#include <cstdlib>

#include "catalog/name_record.h"
#include "fuzz/fuzz_archive_source.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  FuzzArchive archive(data, size);
  const bool listed = scan_zip_members(archive);
  const std::uint64_t headers = size / 46 + 1;
  // A tail read, the first window, and per header at most one refill plus
  // one read for each 2048 bytes of a name that the window did not hold.
  if (archive.reads() > 2 + 2 * headers + size / 2048 + headers) std::abort();
  if (listed && zip_member_count > headers) std::abort();
  for (std::uint32_t i = 0; listed && i < zip_member_count; ++i) {
    const name_record& r = member_names.data()[i];
    if (r.text[8] != '.' || r.text[12] != '\0') std::abort();
  }
  return 0;
}
