// Feeds arbitrary bytes to the ARC member reader as an archive file, plain or
// sparse (fuzz_archive_source.h). The reader must take no byte that it did
// not read and must come to an end: every header begins with its marker and
// advances the position by at least 29 bytes without wrapping, and a
// position past the end reads nothing, so headers and reads are bounded by
// the head and the tail.
#include <cstdint>
#include <cstdlib>

#include "catalog/arc_scan.h"
#include "fuzz/fuzz_archive_source.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  FuzzArchive archive(data, size);
  scan_arc_members(archive);
  const std::uint64_t headers = archive.most_headers(29);
  if (archive.reads() > headers + 1) std::abort();
  if (arc_member_count > headers) std::abort();
  check_records(arc_member_count);
  return 0;
}
