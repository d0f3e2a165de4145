// memory_archive.h: test helpers for the member readers: an archive held in
// memory, the stored fixtures and the records the readers leave.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "catalog/archive_buffer.h"
#include "catalog/archive_source.h"
#include "catalog/name_record.h"
#include "testing/archive_bytes.h"

namespace catalog_test {

// An archive in memory. After every read the bytes of archive_buffer that
// the read did not fill hold a pattern that looks like end records and
// enormous headers, so a reader that took a byte not read goes visibly wrong.
class MemoryArchive : public ArchiveSource {
 public:
  explicit MemoryArchive(std::string bytes) : bytes_(std::move(bytes)) {}
  std::uint32_t read_at(std::uint64_t pos, std::uint8_t* buffer,
                        std::uint32_t count) override {
    ++reads_;
    std::uint32_t got = 0;
    if (pos < bytes_.size()) {
      const std::uint64_t left = bytes_.size() - pos;
      got = left < count ? static_cast<std::uint32_t>(left) : count;
      std::memcpy(buffer, bytes_.data() + pos, got);
    }
    for (std::uint8_t* p = archive_buffer;
         p < archive_buffer + kArchiveBufferSize; ++p) {
      if (p < buffer || p >= buffer + got) {
        *p = static_cast<std::uint8_t>(
            "PK\x05\x06\xFF"[(p - archive_buffer) % 5]);
      }
    }
    return got;
  }
  std::uint64_t length() override { return bytes_.size(); }
  int reads() const { return reads_; }

 private:
  std::string bytes_;
  int reads_ = 0;
};

inline std::string read_fixture(const std::string& name) {
  std::ifstream in(
      std::string(VURUREDU_SOURCE_DIR) + "/catalog/testdata/" + name,
      std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The first `count` records of member_names, bytes 0-11, in stored order.
inline std::vector<std::string> member_records(std::uint32_t count) {
  std::vector<std::string> out;
  for (std::uint32_t i = 0; i < count; ++i) {
    out.emplace_back(member_names.data()[i].text, 12);
  }
  return out;
}

inline std::string record_of(const std::string& name) {
  char record[13];
  make_name_record(name.c_str(), record);
  return std::string(record, 12);
}

}  // namespace catalog_test
