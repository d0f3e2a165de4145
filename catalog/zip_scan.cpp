// zip_scan.cpp: finding a ZIP archive's central directory (through the end
// record, and the ZIP64 end record when its locator is there) and taking one
// name record per central directory file header.
#include "catalog/zip_scan.h"

#include <cstring>

#include "catalog/archive_buffer.h"
#include "catalog/archive_source.h"
#include "catalog/name_record.h"

std::uint32_t zip_member_count;

namespace {

// The end record is looked for in the file's last bytes, as many as the
// buffer holds; the directory is then read a window at a time.
constexpr std::uint32_t kTail = kArchiveBufferSize;
constexpr std::uint32_t kWindow = 2048;
static_assert(kWindow <= kArchiveBufferSize);
constexpr std::uint32_t kFixed = 46;        // a file header before its name
constexpr std::uint32_t kEndFields = 20;    // end record up to its offset
constexpr std::uint32_t kLocator = 20;      // ZIP64 end locator
constexpr std::uint32_t kZip64Fields = 56;  // ZIP64 end record, fixed part

std::uint16_t get16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t get32(const std::uint8_t* p) {
  return get16(p) | (static_cast<std::uint32_t>(get16(p + 2)) << 16);
}
std::uint64_t get64(const std::uint8_t* p) {
  return get32(p) | (static_cast<std::uint64_t>(get32(p + 4)) << 32);
}
// "PK" followed by the bytes a and b: 1 2 a central directory file header,
// 5 6 the end record, 6 6 the ZIP64 end record, 6 7 its locator.
bool signature(const std::uint8_t* p, std::uint8_t a, std::uint8_t b) {
  return p[0] == 'P' && p[1] == 'K' && p[2] == a && p[3] == b;
}

// The bytes of the latest read into archive_buffer: `count_` bytes of the
// file from `start_`. Every byte the reader takes comes through here.
class Reader {
 public:
  explicit Reader(ArchiveSource& source) : source_(source) {}

  std::uint32_t fill(std::uint64_t pos, std::uint32_t size) {
    count_ = source_.read_at(pos, archive_buffer, size);
    start_ = pos;
    asked_ = size;
    return count_;
  }
  // Reads the last `size` bytes of the file; sets *length to its length.
  std::uint32_t fill_tail(std::uint32_t size, std::uint64_t* length) {
    count_ = source_.read_tail(archive_buffer, size, length);
    start_ = *length > size ? *length - size : 0;
    asked_ = static_cast<std::uint32_t>(*length - start_);
    return count_;
  }
  std::uint64_t start() const { return start_; }
  // Bytes of the file from pos that the latest read holds.
  std::uint32_t held(std::uint64_t pos) const {
    if (pos < start_ || pos - start_ >= count_) return 0;
    return count_ - static_cast<std::uint32_t>(pos - start_);
  }
  // The `need` bytes at pos (at most a window), reading a window at pos
  // when the latest read does not hold them; nullptr when the file does not
  // have them.
  const std::uint8_t* at(std::uint64_t pos, std::uint32_t need) {
    // A read at pos that asked for as much and got less: the file ends.
    if (held(pos) < need && !(start_ == pos && asked_ >= need)) {
      fill(pos, kWindow);
    }
    if (held(pos) < need) return nullptr;
    return archive_buffer + (pos - start_);
  }

 private:
  ArchiveSource& source_;
  std::uint64_t start_ = 0;
  std::uint32_t count_ = 0;
  std::uint32_t asked_ = 0;
};

// Where the end records put the central directory.
struct Directory {
  std::uint64_t offset;  // its start, as stored
  std::uint64_t size;    // its length, as stored
  std::uint64_t end;     // where the record after it (end record or ZIP64
                         // end record) begins: the directory ends there
};

// Finds the end record in the tail and, when a ZIP64 end locator stands just
// before it, the ZIP64 end record that the locator names (or, with data in
// front of the archive, the one just before the locator). Its 64-bit fields
// are taken whatever the 32-bit ones say.
bool find_directory(Reader& reader, Directory& dir) {
  std::uint64_t length = 0;
  const std::uint32_t n = reader.fill_tail(kTail, &length);
  const std::uint64_t tail_start = reader.start();
  const int sig =
      search_backward(archive_buffer, static_cast<int>(n), "PK\x05\x06");
  if (sig < 0 || static_cast<std::uint32_t>(sig) + kEndFields > n) {
    return false;
  }
  const std::uint8_t* end = archive_buffer + sig;
  const std::uint64_t end_pos = tail_start + static_cast<std::uint32_t>(sig);
  dir = {get32(end + 16), get32(end + 12), end_pos};

  if (end_pos < kLocator + kZip64Fields) return true;
  const std::uint64_t locator_pos = end_pos - kLocator;
  const std::uint8_t* locator = reader.at(locator_pos, kLocator);
  if (locator == nullptr || !signature(locator, 6, 7)) return true;
  const std::uint64_t last = locator_pos - kZip64Fields;
  const std::uint64_t candidates[] = {get64(locator + 8), last};
  for (std::uint64_t pos : candidates) {
    if (pos > last) continue;  // it would reach into the locator
    const std::uint8_t* record = reader.at(pos, kZip64Fields);
    if (record != nullptr && signature(record, 6, 6)) {
      dir = {get64(record + 48), get64(record + 40), pos};
      return true;
    }
  }
  return true;  // a locator without its record: the 32-bit fields stand
}

// Feeds a stored name to the record rule byte by byte: the record is the
// same as make_name_record's of the text after the last '/', for a name of
// any length, so that a name need never be held whole. The name ends at its
// first zero byte, as a zero-terminated copy of it would.
class MemberRecord {
 public:
  explicit MemberRecord(char* record) : maker_(record) {}
  // Returns false once the name has ended.
  bool feed(std::uint8_t c) {
    if (ended_) return false;
    if (c == 0) {
      ended_ = true;
      return false;
    }
    if (c == '/') {
      maker_.restart();
    } else {
      maker_.add(static_cast<char>(c));
    }
    return true;
  }

 private:
  NameRecordMaker maker_;
  bool ended_ = false;
};

// Where the first file header stands: at the directory's stated offset, or,
// when no file header starts there, where the directory ends, just before
// the end record (data in front of the archive, a self-extracting stub or a
// container's header, that its offsets do not count). `header_at` tells
// whether a whole file header starts at a position. False: neither place
// holds one.
template <typename HeaderAt>
bool find_first_header(const Directory& dir, HeaderAt header_at,
                       std::uint64_t* pos) {
  *pos = dir.offset;
  if (*pos == dir.end || header_at(*pos) != nullptr) return true;
  if (dir.size > dir.end) return false;
  const std::uint64_t moved = dir.end - dir.size;
  if (moved == *pos) return false;
  *pos = moved;
  return *pos == dir.end || header_at(*pos) != nullptr;
}

// Makes `record` from the name of the file header at pos, whose fixed part
// `header` the latest read holds: from the window when it holds the whole
// name, else in pieces read after it. False: a read failed before the name
// ended, and the list ends before this header.
bool record_member_name(Reader& reader, std::uint64_t pos,
                        const std::uint8_t* header, std::uint32_t name_length,
                        char* record) {
  if (reader.held(pos) >= kFixed + name_length) {
    // The record is made from the part after the last '/', up to the
    // name's first zero byte, as of a zero-terminated copy of it.
    const char* name = reinterpret_cast<const char*>(header + kFixed);
    std::size_t length = name_length;
    if (const void* zero = std::memchr(name, 0, length)) {
      length = static_cast<std::size_t>(static_cast<const char*>(zero) - name);
    }
    std::size_t leaf = length;
    while (leaf > 0 && name[leaf - 1] != '/') --leaf;
    make_name_record(name + leaf, length - leaf, record);
    return true;
  }
  MemberRecord member(record);
  std::uint32_t taken = reader.held(pos) - kFixed;
  bool going = true;
  for (std::uint32_t i = 0; i < taken && going; ++i) {
    going = member.feed(header[kFixed + i]);
  }
  while (going && taken < name_length) {
    const std::uint32_t want =
        name_length - taken < kWindow ? name_length - taken : kWindow;
    const std::uint32_t got = reader.fill(pos + kFixed + taken, want);
    if (got == 0) return false;
    for (std::uint32_t i = 0; i < got && going; ++i) {
      going = member.feed(archive_buffer[i]);
    }
    taken += got;
  }
  return true;
}

}  // namespace

int search_backward(const std::uint8_t* data, int count, const char* pattern) {
  const int m = static_cast<int>(std::strlen(pattern));
  if (m == 0 || count < m) return -1;
  const auto first = static_cast<std::uint8_t>(pattern[0]);
  for (int i = count - m; i >= 0; --i) {
    if (data[i] == first && std::memcmp(data + i, pattern, m) == 0) return i;
  }
  return -1;
}

bool scan_zip_members(ArchiveSource& source) {
  zip_member_count = 0;
  Reader reader(source);
  Directory dir;
  if (!find_directory(reader, dir)) return false;

  // A whole file header's fixed part at pos, inside the directory.
  auto header_at = [&](std::uint64_t pos) -> const std::uint8_t* {
    if (pos >= dir.end || dir.end - pos < kFixed) return nullptr;
    const std::uint8_t* header = reader.at(pos, kFixed);
    return header != nullptr && signature(header, 1, 2) ? header : nullptr;
  };
  std::uint64_t pos = 0;
  if (!find_first_header(dir, header_at, &pos)) return false;

  // The list ends at the directory's end, or earlier at the first place
  // that holds no whole file header: what was read before it are real
  // members. Each header advances pos by at least 46 bytes of the file.
  while (zip_member_count < 0xFFFFFFFFu) {
    const std::uint8_t* header = header_at(pos);
    if (header == nullptr) break;
    const std::uint32_t name_length = get16(header + 28);
    const std::uint64_t size = std::uint64_t{kFixed} + name_length +
                               get16(header + 30) + get16(header + 32);
    if (name_length > dir.end - pos - kFixed) break;  // into the end record

    // The whole name in the window when the window can hold it, else as
    // much as it holds and the rest in pieces.
    if (kFixed + name_length <= kWindow) {
      header = reader.at(pos, kFixed + name_length);
      if (header == nullptr) break;
    }
    // A read error in a long name: the list ends before it.
    if (!record_member_name(reader, pos, header, name_length,
                            member_names.slot(zip_member_count)->text)) {
      return true;
    }
    ++zip_member_count;
    pos += size;
  }
  return true;
}
