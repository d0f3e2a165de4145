// archive_bytes.h: the tests' one writer of ZIP and ARC archives, in memory,
// so that fixtures, seeds and benchmarks need no archiver.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// Little-endian fields, as both formats store them.
void put16(std::string& out, std::uint32_t v);
void put32(std::string& out, std::uint32_t v);

struct ZipEntry {
  ZipEntry(std::string name_, std::string data_ = "", std::string extra_ = "",
           std::string comment_ = "")
      : name(std::move(name_)),
        data(std::move(data_)),
        extra(std::move(extra_)),
        comment(std::move(comment_)) {}
  std::string name;  // as stored, '/' between folders
  std::string data;
  std::string extra;    // the central record's extra field
  std::string comment;  // the central record's member comment
};

// A stored-method ZIP archive: local headers with their data (CRC-32 filled
// in, dated 1980-01-01), the central directory, the end record, then
// `comment` (its length in the end record).
std::string zip_bytes(const std::vector<ZipEntry>& entries,
                      const std::string& comment = "");

struct ArcEntry {
  std::string name;        // at most 13 characters
  std::uint32_t size = 0;  // compressed size written in the header
  std::string data;        // what follows the header
  std::uint8_t method = 2;
};

// ARC member headers (29 bytes each) with their data, then the end marker
// unless `end_marker` is false.
std::string arc_bytes(const std::vector<ArcEntry>& entries,
                      bool end_marker = true);

// Members named `names`, each of the three data bytes "abc".
std::vector<ArcEntry> arc_entries(const std::vector<std::string>& names);

}  // namespace testing_support
