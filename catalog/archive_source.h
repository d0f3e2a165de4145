// archive_source.h: what the member readers read an archive from, apart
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
