// Feeds arbitrary bytes to the ZIP member reader as an archive file, plain or
// sparse (fuzz_archive_source.h). The reader must take no byte that it did
// not read (archive_buffer is marked unreadable outside the latest read) and
// must come to an end with work that follows the bytes the file holds: every
// file header it takes begins with a signature and advances at least 46
// bytes, so headers, records and reads are bounded by the head and the tail,
// whatever the end records claim.
#include <cstdint>
#include <cstdlib>

#include "catalog/zip_scan.h"
#include "fuzz/fuzz_archive_source.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  FuzzArchive archive(data, size);
  const bool listed = scan_zip_members(archive);
  const std::uint64_t headers = archive.most_headers(46);
  // The tail, the locator, two tries at the ZIP64 end record, two at the
  // first header; per header at most one window read again, and one read
  // for each 2048 bytes of a name the window did not hold.
  if (archive.reads() > 6 + 2 * headers + archive.real_bytes() / 2048) {
    std::abort();
  }
  if (listed && zip_member_count > headers) std::abort();
  if (listed) check_records(zip_member_count);
  return 0;
}
