// arc_scan.cpp: following the chain of an ARC archive's member headers.
#include "catalog/arc_scan.h"

#include <cstring>

#include "catalog/archive_buffer.h"
#include "catalog/archive_source.h"
#include "catalog/name_record.h"

std::uint32_t arc_member_count;

namespace {

constexpr std::uint32_t kHeaderRead = 27;   // the part of a header looked at
constexpr std::uint32_t kHeaderSize = 29;   // every header, whatever its method
constexpr std::uint32_t kMarkerBytes = 2;   // marker and method
constexpr std::uint32_t kMemberBytes = 19;  // marker, method, name, size
static_assert(kHeaderRead <= kArchiveBufferSize);

}  // namespace

bool scan_arc_members(ArchiveSource& source) {
  arc_member_count = 0;
  std::uint32_t pos = 0;
  for (;;) {
    const std::uint32_t n = source.read_at(pos, archive_buffer, kHeaderRead);
    // Nothing at the position (also an archive cut off after a member's
    // data), or no marker: the file is not a sound archive.
    if (n == 0 || archive_buffer[0] != 0x1A) return false;
    // A header cut short by the end of the file is taken as damage too, so
    // that no byte past the ones read is looked at.
    if (n < kMarkerBytes) return false;
    if (archive_buffer[1] == 0) return true;
    if (n < kMemberBytes) return false;

    char name[14];
    std::memcpy(name, archive_buffer + 2, 13);
    name[13] = '\0';
    make_name_record(name, member_names.slot(arc_member_count)->text);
    ++arc_member_count;

    const std::uint32_t size =
        archive_buffer[15] | (archive_buffer[16] << 8) |
        (archive_buffer[17] << 16) |
        (static_cast<std::uint32_t>(archive_buffer[18]) << 24);
    // A next header past the reach of the 32-bit position: the sum would
    // wrap to this header, before it, or into it, and could loop for ever.
    const std::uint64_t next = std::uint64_t{pos} + kHeaderSize + size;
    if (next > 0xFFFFFFFFu) return false;
    pos = static_cast<std::uint32_t>(next);
  }
}
