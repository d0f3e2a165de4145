// fuzz_archive_source.h: the archive that the member-reader fuzz targets
// hand to a reader: the fuzzer's bytes as a file, with every byte of
// archive_buffer that the latest read did not fill marked unreadable, so
// that the sanitizer stops a reader that takes a byte it did not read.
#pragma once

#include <sanitizer/asan_interface.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "catalog/archive_scan.h"
#include "catalog/archives.h"

class FuzzArchive : public ArchiveSource {
 public:
  FuzzArchive(const std::uint8_t* data, std::size_t size)
      : data_(data), size_(size) {
    ASAN_POISON_MEMORY_REGION(archive_buffer, sizeof archive_buffer);
  }
  ~FuzzArchive() override {
    ASAN_UNPOISON_MEMORY_REGION(archive_buffer, sizeof archive_buffer);
  }
  std::uint32_t read_at(std::uint64_t pos, std::uint8_t* buffer,
                        std::uint32_t count) override {
    ++reads_;
    if (buffer < archive_buffer ||
        buffer + count > archive_buffer + sizeof archive_buffer) {
      std::abort();  // the readers read into archive_buffer only
    }
    std::uint32_t got = 0;
    if (pos < size_) {
      const std::uint64_t left = size_ - pos;
      got = left < count ? static_cast<std::uint32_t>(left) : count;
    }
    ASAN_POISON_MEMORY_REGION(archive_buffer, sizeof archive_buffer);
    ASAN_UNPOISON_MEMORY_REGION(buffer, got);
    if (got > 0) std::memcpy(buffer, data_ + pos, got);
    return got;
  }
  std::uint64_t length() override { return size_; }
  std::uint64_t reads() const { return reads_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::uint64_t reads_ = 0;
};
