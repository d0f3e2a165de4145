// fuzz_archive_source.h: the archive that the member-reader fuzz targets
// hand to a reader: the fuzzer's bytes as a file, with every byte of
// archive_buffer that the latest read did not fill marked unreadable, so
// that the sanitizer stops a reader that takes a byte it did not read.
//
// An input whose first byte is 0xFF is a sparse file instead, one that
// claims far more than it holds: bytes 1-4 give the length of its head (taken
// modulo what follows byte 8), bytes 5-8 a gap in units of 4 KiB (up to
// 16 TiB); the file is the head, the gap of zeros, then the rest of the
// input as its tail. Zeros hold no signature and no marker, so a reader's
// work must follow the head and the tail, never the gap.
#pragma once

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "catalog/archive_buffer.h"
#include "catalog/archive_source.h"
#include "catalog/name_record.h"

class FuzzArchive : public ArchiveSource {
 public:
  FuzzArchive(const std::uint8_t* data, std::size_t size) {
    if (size >= 9 && data[0] == 0xFF) {
      const std::size_t rest = size - 9;
      head_ = data + 9;
      head_size_ = rest == 0 ? 0 : get32(data + 1) % (rest + 1);
      gap_ = std::uint64_t{get32(data + 5)} * 4096;
      tail_ = head_ + head_size_;
      tail_size_ = rest - head_size_;
    } else {
      head_ = data;
      head_size_ = size;
      tail_ = data + size;
      tail_size_ = 0;
    }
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
    if (pos < length()) {
      const std::uint64_t left = length() - pos;
      got = left < count ? static_cast<std::uint32_t>(left) : count;
    }
    ASAN_POISON_MEMORY_REGION(archive_buffer, sizeof archive_buffer);
    ASAN_UNPOISON_MEMORY_REGION(buffer, got);
    copy(pos, buffer, got);
    return got;
  }
  std::uint64_t length() override { return head_size_ + gap_ + tail_size_; }

  std::uint64_t reads() const { return reads_; }
  // Headers of at least `spacing` bytes that begin with a signature or a
  // marker (never zeros) can start only in the head or the tail: at most
  // this many of them.
  std::uint64_t most_headers(std::uint64_t spacing) const {
    return head_size_ / spacing + tail_size_ / spacing + 2;
  }
  // The bytes the file really holds.
  std::uint64_t real_bytes() const { return head_size_ + tail_size_; }

 private:
  static std::uint32_t get32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) |
           (static_cast<std::uint32_t>(p[3]) << 24);
  }
  // Copies `count` bytes of the file from pos: head, gap, tail in turn.
  void copy(std::uint64_t pos, std::uint8_t* out, std::uint32_t count) const {
    const std::uint64_t end = pos + count;
    const std::uint64_t gap_end = head_size_ + gap_;
    if (pos < head_size_) {
      const std::uint64_t n = std::min<std::uint64_t>(end, head_size_) - pos;
      std::memcpy(out, head_ + pos, n);
      out += n;
      pos += n;
    }
    if (pos < end && pos < gap_end) {
      const std::uint64_t n = std::min(end, gap_end) - pos;
      std::memset(out, 0, n);
      out += n;
      pos += n;
    }
    if (pos < end) std::memcpy(out, tail_ + (pos - gap_end), end - pos);
  }

  const std::uint8_t* head_;
  std::size_t head_size_;
  std::uint64_t gap_ = 0;
  const std::uint8_t* tail_;
  std::size_t tail_size_;
  std::uint64_t reads_ = 0;
};

// Every record a reader made: '.' at byte 8, the terminator at byte 12, and
// no control byte that could break a catalog line.
inline void check_records(std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i) {
    const name_record& r = member_names.data()[i];
    if (r.text[8] != '.' || r.text[12] != '\0') std::abort();
    for (int k = 0; k < 12; ++k) {
      if (static_cast<unsigned char>(r.text[k]) < 0x20) std::abort();
    }
  }
}
