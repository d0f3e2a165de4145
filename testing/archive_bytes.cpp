// archive_bytes.cpp: the tests' in-memory ZIP and ARC writers.
#include "testing/archive_bytes.h"

namespace testing_support {
namespace {

std::uint32_t crc32(const std::string& data) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : data) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) {
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
  }
  return ~crc;
}

constexpr std::uint32_t kDosTimeDate = 0x00210000;  // 00:00, 1980-01-01

}  // namespace

void put16(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void put32(std::string& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

std::string zip_bytes(const std::vector<ZipEntry>& entries,
                      const std::string& comment) {
  std::string out, central;
  for (const ZipEntry& e : entries) {
    const auto offset = static_cast<std::uint32_t>(out.size());
    const std::uint32_t crc = crc32(e.data);
    const auto size = static_cast<std::uint32_t>(e.data.size());
    out += "PK\x03\x04";
    put16(out, 10);  // version needed
    put16(out, 0);   // flags
    put16(out, 0);   // stored
    put32(out, kDosTimeDate);
    put32(out, crc);
    put32(out, size);
    put32(out, size);
    put16(out, static_cast<std::uint32_t>(e.name.size()));
    put16(out, 0);  // no local extra field
    out += e.name + e.data;

    central += "PK\x01\x02";
    put16(central, 20);  // version made by
    put16(central, 10);  // version needed
    put16(central, 0);
    put16(central, 0);
    put32(central, kDosTimeDate);
    put32(central, crc);
    put32(central, size);
    put32(central, size);
    put16(central, static_cast<std::uint32_t>(e.name.size()));
    put16(central, static_cast<std::uint32_t>(e.extra.size()));
    put16(central, static_cast<std::uint32_t>(e.comment.size()));
    put16(central, 0);  // disk
    put16(central, 0);  // internal attributes
    put32(central, 0);  // external attributes
    put32(central, offset);
    central += e.name + e.extra + e.comment;
  }
  const auto central_offset = static_cast<std::uint32_t>(out.size());
  out += central;
  out += "PK\x05\x06";
  put32(out, 0);  // this disk, the central directory's disk
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put32(out, static_cast<std::uint32_t>(central.size()));
  put32(out, central_offset);
  put16(out, static_cast<std::uint32_t>(comment.size()));
  return out + comment;
}

std::string arc_bytes(const std::vector<ArcEntry>& entries, bool end_marker) {
  std::string out;
  for (const ArcEntry& e : entries) {
    out.push_back('\x1A');
    out.push_back(static_cast<char>(e.method));
    std::string name = e.name;
    name.resize(13, '\0');
    out += name;
    put32(out, e.size);
    put32(out, kDosTimeDate);
    put16(out, 0);       // crc
    put32(out, e.size);  // original size
    out += e.data;
  }
  if (end_marker) out += std::string("\x1A\x00", 2);
  return out;
}

std::vector<ArcEntry> arc_entries(const std::vector<std::string>& names) {
  std::vector<ArcEntry> out;
  for (const std::string& n : names) out.push_back({n, 3, "abc"});
  return out;
}

}  // namespace testing_support
