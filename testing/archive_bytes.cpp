// archive_bytes.cpp: the tests' in-memory ZIP and ARC writers.
#include "testing/archive_bytes.h"

namespace testing_support {
namespace {

// Builds ZIP and ARC archives as byte strings, with multi-byte numbers going through the
// little-endian put helpers. For ZIP, each add appends a local header and data to one string and a
// central record to another; finish then joins the two and appends the end records, so members
// must be added before it. The zip_bytes functions wrap that sequence, while arc_bytes writes
// headers and data in one pass, as ARC has no directory.
std::uint32_t crc32(const std::string& data) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : data) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) {
      // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial
      // is mixed in only for a set bit, without a branch.
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
  }
  return ~crc;
}

// The high half is the date: year 0 counted from 1980, month 1 shifted left by 5, day 1, which
// gives 0x0021. The low half is the time.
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

void put64(std::string& out, std::uint64_t v) {
  put32(out, static_cast<std::uint32_t>(v));
  put32(out, static_cast<std::uint32_t>(v >> 32));
}

ZipWriter::ZipWriter(ZipLayout layout)
    : layout_(std::move(layout)), out_(layout_.prefix) {}

void ZipWriter::add(const ZipEntry& e) {
  // An uncounted prefix is subtracted from every offset: behind a 100-byte prefix the first member
  // is at 0, or at 100 when the prefix counts.
  const std::uint64_t uncounted =
      layout_.prefix_counted ? 0 : layout_.prefix.size();
  const auto offset = static_cast<std::uint32_t>(out_.size() - uncounted);
  const std::uint32_t crc = crc32(e.data);
  const auto size = static_cast<std::uint32_t>(e.data.size());
  if (layout_.local_headers) {
    out_ += "PK\x03\x04";
    put16(out_, 10);  // version needed
    put16(out_, 0);   // flags
    put16(out_, 0);   // stored
    put32(out_, kDosTimeDate);
    put32(out_, crc);
    put32(out_, size);
    put32(out_, size);
    put16(out_, static_cast<std::uint32_t>(e.name.size()));
    put16(out_, 0);  // no local extra field
    out_ += e.name + e.data;
  }
  central_ += "PK\x01\x02";
  put16(central_, 20);  // version made by
  put16(central_, 10);  // version needed
  put16(central_, 0);
  put16(central_, 0);
  put32(central_, kDosTimeDate);
  put32(central_, crc);
  put32(central_, size);
  put32(central_, size);
  put16(central_, static_cast<std::uint32_t>(e.name.size()));
  put16(central_, static_cast<std::uint32_t>(e.extra.size()));
  put16(central_, static_cast<std::uint32_t>(e.comment.size()));
  put16(central_, 0);  // disk
  put16(central_, 0);  // internal attributes
  put32(central_, 0);  // external attributes
  // Without local headers there is no position to point at, so the field is 0.
  put32(central_, layout_.local_headers ? offset : 0);
  central_ += e.name + e.extra + e.comment;
  ++count_;
}

std::string ZipWriter::finish() {
  const std::uint64_t uncounted =
      layout_.prefix_counted ? 0 : layout_.prefix.size();
  // Taken before the directory is appended, while the end of out_ is still where the directory
  // starts.
  const std::uint64_t central_offset = out_.size() - uncounted;
  out_ += central_;
  const std::uint64_t zip64_offset = out_.size() - uncounted;
  if (layout_.zip64 != ZipLayout::Zip64::kNone) {
    out_ += "PK\x06\x06";
    // The record has 56 bytes; its 4-byte signature and this 8-byte field are not counted.
    put64(out_, 44);  // the record's size after this field
    put16(out_, 45);  // version made by
    put16(out_, 45);  // version needed
    put32(out_, 0);   // this disk
    put32(out_, 0);   // the directory's disk
    put64(out_, count_);
    put64(out_, count_);
    put64(out_, central_.size());
    put64(out_, central_offset);
    out_ += "PK\x06\x07";
    put32(out_, 0);
    put64(out_, zip64_offset);
    put32(out_, 1);  // disks
  }
  const bool placeholders = layout_.zip64 == ZipLayout::Zip64::kPlaceholders;
  // Only the low 16 bits fit: without placeholders, 65537 members are stored as 1.
  const std::uint32_t count16 =
      placeholders ? 0xFFFF : static_cast<std::uint32_t>(count_ & 0xFFFF);
  out_ += "PK\x05\x06";
  put32(out_, 0);  // this disk, the central directory's disk
  put16(out_, count16);
  put16(out_, count16);
  put32(out_, placeholders ? 0xFFFFFFFFu
                           : static_cast<std::uint32_t>(central_.size()));
  put32(out_, placeholders ? 0xFFFFFFFFu
                           : static_cast<std::uint32_t>(central_offset));
  put16(out_, static_cast<std::uint32_t>(layout_.comment.size()));
  out_ += layout_.comment;
  std::string done;
  done.swap(out_);
  central_.clear();
  return done;
}

std::string zip_bytes(const std::vector<ZipEntry>& entries,
                      const ZipLayout& layout) {
  ZipWriter writer(layout);
  for (const ZipEntry& e : entries) writer.add(e);
  return writer.finish();
}

std::string zip_bytes(const std::vector<ZipEntry>& entries,
                      const std::string& comment) {
  ZipLayout layout;
  layout.comment = comment;
  return zip_bytes(entries, layout);
}

std::string arc_bytes(const std::vector<ArcEntry>& entries, bool end_marker) {
  std::string out;
  for (const ArcEntry& e : entries) {
    out.push_back('\x1A');
    out.push_back(static_cast<char>(e.method));
    std::string name = e.name;
    // The name field is always 13 bytes: shorter names are padded with zeros, longer ones cut.
    name.resize(13, '\0');
    out += name;
    // The size comes from the entry, not from data.size(), so a test can declare a size that its
    // data does not have.
    put32(out, e.size);
    put32(out, kDosTimeDate);
    put16(out, 0);       // crc
    put32(out, e.size);  // original size
    out += e.data;
  }
  // The explicit length keeps the zero byte, which would otherwise end the literal.
  if (end_marker) out += std::string("\x1A\x00", 2);
  return out;
}

std::vector<ArcEntry> arc_entries(const std::vector<std::string>& names) {
  std::vector<ArcEntry> out;
  // The 3 is the size of "abc"; the method keeps its default.
  for (const std::string& n : names) out.push_back({n, 3, "abc"});
  return out;
}

}  // namespace testing_support
