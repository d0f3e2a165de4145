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
void put64(std::string& out, std::uint64_t v);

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

// How a ZIP archive is laid out around its members: the shapes that real
// tools and forgers give it.
struct ZipLayout {
  enum class Zip64 {
    kNone,          // end record alone; counts and offsets as 16/32 bits
    kPlaceholders,  // ZIP64 end record and locator; the end record's fields
                    // 0xFFFF and 0xFFFFFFFF
    kBeside,        // ZIP64 records beside real 32-bit values
  };
  // Bytes in front of the archive (a self-extracting stub, a header).
  std::string prefix;
  // Whether the offsets count the prefix (as `zip -A` makes them) or count
  // from the archive's own start (a stub prepended afterwards).
  bool prefix_counted = true;
  Zip64 zip64 = Zip64::kNone;
  // Without local headers and data the central directory stands alone: a
  // large directory for little memory (listers read no local header).
  bool local_headers = true;
  std::string comment;  // after the end record
};

// Streams members into a stored-method ZIP archive: add them, then take the
// bytes: prefix, local headers with their data (CRC-32 filled in, dated
// 1980-01-01), the central directory, the ZIP64 end record and locator when
// asked, the end record, its comment.
class ZipWriter {
 public:
  explicit ZipWriter(ZipLayout layout = {});
  void add(const ZipEntry& entry);
  std::string finish();

 private:
  ZipLayout layout_;
  std::string out_;
  std::string central_;
  std::uint64_t count_ = 0;
};

std::string zip_bytes(const std::vector<ZipEntry>& entries,
                      const ZipLayout& layout);
// The plain layout, with `comment` after the end record.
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
