// memory_archive_test.h: test helpers for the member readers: an archive
// held in memory, and small writers of ZIP and ARC bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "catalog/archive_scan.h"
#include "catalog/archives.h"
#include "catalog/name_record.h"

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
    for (std::uint8_t* p = archive_buffer; p < archive_buffer + 3072; ++p) {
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

inline void put16(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
inline void put32(std::string& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

struct ZipEntry {
  std::string name;
  std::string data;
  std::string extra;
  std::string comment;
};

// A stored-method ZIP archive: local headers with data, the central
// directory, the end record, then `comment`.
inline std::string zip_bytes(const std::vector<ZipEntry>& entries,
                             const std::string& comment = "") {
  std::string out, central;
  for (const ZipEntry& e : entries) {
    const auto offset = static_cast<std::uint32_t>(out.size());
    out += "PK\x03\x04";
    put16(out, 10);
    put16(out, 0);
    put16(out, 0);
    put32(out, 0x00210000);
    put32(out, 0);  // crc, unchecked by the reader
    put32(out, static_cast<std::uint32_t>(e.data.size()));
    put32(out, static_cast<std::uint32_t>(e.data.size()));
    put16(out, static_cast<std::uint32_t>(e.name.size()));
    put16(out, 0);
    out += e.name + e.data;

    central += "PK\x01\x02";
    put16(central, 20);
    put16(central, 10);
    put16(central, 0);
    put16(central, 0);
    put32(central, 0x00210000);
    put32(central, 0);
    put32(central, static_cast<std::uint32_t>(e.data.size()));
    put32(central, static_cast<std::uint32_t>(e.data.size()));
    put16(central, static_cast<std::uint32_t>(e.name.size()));
    put16(central, static_cast<std::uint32_t>(e.extra.size()));
    put16(central, static_cast<std::uint32_t>(e.comment.size()));
    put16(central, 0);
    put16(central, 0);
    put32(central, 0);
    put32(central, offset);
    central += e.name + e.extra + e.comment;
  }
  const auto central_offset = static_cast<std::uint32_t>(out.size());
  out += central;
  out += "PK\x05\x06";
  put32(out, 0);
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put32(out, static_cast<std::uint32_t>(central.size()));
  put32(out, central_offset);
  put16(out, static_cast<std::uint32_t>(comment.size()));
  return out + comment;
}

struct ArcEntry {
  std::string name;        // at most 13 characters
  std::uint32_t size = 0;  // compressed size written in the header
  std::string data;        // what follows the header
  std::uint8_t method = 2;
};

// Member headers (29 bytes each) with their data, then the end marker.
inline std::string arc_bytes(const std::vector<ArcEntry>& entries,
                             bool end_marker = true) {
  std::string out;
  for (const ArcEntry& e : entries) {
    out.push_back('\x1A');
    out.push_back(static_cast<char>(e.method));
    std::string name = e.name;
    name.resize(13, '\0');
    out += name;
    put32(out, e.size);
    put32(out, 0x00210000);  // date and time
    put16(out, 0);           // crc
    put32(out, e.size);      // original size
    out += e.data;
  }
  if (end_marker) out += std::string("\x1A\x00", 2);
  return out;
}

inline std::vector<ArcEntry> arc_entries(
    const std::vector<std::string>& names) {
  std::vector<ArcEntry> out;
  for (const std::string& n : names) out.push_back({n, 3, "abc"});
  return out;
}

}  // namespace catalog_test
