// archive_scan.h: the ZIP and ARC member readers over a byte source, apart
// from how the bytes are had (the DOS file in the program, memory in tests
// and fuzzing).
#pragma once

#include <cstdint>

// Random-access reads of one archive.
class ArchiveSource {
 public:
  virtual ~ArchiveSource() = default;
  // Reads up to `count` bytes at file position `pos` into `buffer`. Returns
  // the number of bytes read: 0 at or past the end, and 0 on a read error.
  virtual std::uint32_t read_at(std::uint64_t pos, std::uint8_t* buffer,
                                std::uint32_t count) = 0;
  // The archive's length in bytes.
  virtual std::uint64_t length() = 0;
  // Reads the last `count` bytes (the whole archive when it is shorter)
  // into `buffer` and sets *length to the archive's length. Returns the
  // number of bytes read. A source may do this in fewer calls than length()
  // and read_at would take.
  virtual std::uint32_t read_tail(std::uint8_t* buffer, std::uint32_t count,
                                  std::uint64_t* length) {
    *length = this->length();
    const std::uint64_t start = *length > count ? *length - count : 0;
    return read_at(start, buffer, static_cast<std::uint32_t>(*length - start));
  }
};

// Fills member_names from slot 0 with one record per central directory
// header and sets zip_member_count. The directory is the one the end record
// names, or the ZIP64 end record when its locator stands before the end
// record; with data in front of the archive it is found where it ends. The
// list ends at the directory's end, or at the first place before it that
// holds no whole header with its signature. Every byte it takes comes from
// the latest read into archive_buffer, and its reads and records follow the
// headers really there, whatever the end records claim. Returns false when
// the archive cannot be listed (no end record in the tail, no header where
// the directory should start); zip_member_count is then meaningless.
bool scan_zip_members(ArchiveSource& source);

// Fills member_names from slot 0 with one record per member header and sets
// arc_member_count. Returns false when a header lacks its marker, is cut
// short, lies past the end, or the chain of positions wraps; arc_member_count
// then counts the members read before that header.
bool scan_arc_members(ArchiveSource& source);
