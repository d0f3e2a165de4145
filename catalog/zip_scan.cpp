// zip_scan.cpp: finding a ZIP archive's central directory and taking one
// name record per file header.
#include <cstring>

#include "catalog/archive_scan.h"
#include "catalog/archives.h"
#include "catalog/name_record.h"

namespace {

constexpr std::uint32_t kTail = 3072;
constexpr std::uint32_t kWindow = 2048;
constexpr std::uint32_t kFixed = 46;  // a file header before its name

std::uint16_t get16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t get32(const std::uint8_t* p) {
  return get16(p) | (static_cast<std::uint32_t>(get16(p + 2)) << 16);
}

// Builds the record of a stored name fed byte by byte: the same record as
// make_name_record of the text after the last '/', for a name of any length,
// so that a name need never be held whole. The name ends at its first zero
// byte, as a zero-terminated copy of it would.
class MemberRecord {
 public:
  MemberRecord() { restart(); }
  // Returns false once the name has ended.
  bool feed(std::uint8_t c) {
    if (ended_) return false;
    if (c == 0) {
      ended_ = true;
      return false;
    }
    if (c == '/') {
      restart();
    } else if (!in_extension_) {
      if (c == '.') {
        in_extension_ = true;
      } else if (part_ < 8) {
        text_[part_++] = static_cast<char>(c);
      }
    } else if (extension_ < 3) {
      // After the first '.', a further '.' is an ordinary character.
      text_[9 + extension_++] = static_cast<char>(c);
    }
    return true;
  }
  const char* text() const { return text_; }

 private:
  void restart() {
    std::memcpy(text_, "        .   ", 13);
    part_ = 0;
    extension_ = 0;
    in_extension_ = false;
  }
  char text_[13];
  int part_;
  int extension_;
  bool in_extension_;
  bool ended_ = false;
};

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
  const std::uint64_t length = source.length();
  const std::uint64_t tail_start = length > kTail ? length - kTail : 0;
  const std::uint32_t n =
      source.read_at(tail_start, archive_buffer,
                     static_cast<std::uint32_t>(length - tail_start));
  const int sig =
      search_backward(archive_buffer, static_cast<int>(n), "PK\x05\x06");
  // The offset field lies 16 to 19 bytes past the signature.
  if (sig < 0 || static_cast<std::uint32_t>(sig) + 20 > n) return false;

  // The window holds `window_count` bytes read at `window_start`; after a
  // name was read in pieces it holds nothing of use (window_valid false).
  std::uint64_t pos = get32(archive_buffer + sig + 16);
  std::uint64_t window_start = 0;
  std::uint32_t window_count = 0;
  std::uint32_t before = 0;  // size of the header before, for the refill rule
  bool window_valid = false;
  auto refill = [&] {
    window_count = source.read_at(pos, archive_buffer, kWindow);
    window_start = pos;
    window_valid = true;
    before = 0;
  };
  // Makes at least `need` bytes at pos readable from the window, reading it
  // again at pos when they are not; false when the file has fewer.
  auto have = [&](std::uint64_t need) {
    if (window_valid && pos - window_start + need <= window_count) return true;
    if (!window_valid || window_start != pos) refill();
    return need <= window_count;
  };

  refill();
  for (;;) {
    // The refill rule as designed: a header as long as the one before it
    // would reach the end of the window from here.
    if (pos - window_start + before >= kWindow && window_start != pos) refill();
    if (!have(4)) return false;
    const std::uint8_t* header = archive_buffer + (pos - window_start);
    // Only the second half of the signature is looked at.
    if (header[2] == 0x05 && header[3] == 0x06) break;
    if (!have(kFixed)) return false;
    header = archive_buffer + (pos - window_start);
    const std::uint32_t name_length = get16(header + 28);
    const std::uint32_t size =
        kFixed + name_length + get16(header + 30) + get16(header + 32);
    // Keep the whole name in the window when the window can hold it.
    have(kFixed + name_length);
    header = archive_buffer + (pos - window_start);

    MemberRecord record;
    std::uint64_t in_window = window_count - (pos - window_start);
    std::uint32_t taken = in_window <= kFixed ? 0
                          : in_window - kFixed < name_length
                              ? static_cast<std::uint32_t>(in_window - kFixed)
                              : name_length;
    bool going = true;
    for (std::uint32_t i = 0; i < taken && going; ++i) {
      going = record.feed(header[kFixed + i]);
    }
    // A name longer than the window: read the rest in pieces.
    while (going && taken < name_length) {
      const std::uint32_t want =
          name_length - taken < kWindow ? name_length - taken : kWindow;
      const std::uint32_t got =
          source.read_at(pos + kFixed + taken, archive_buffer, want);
      window_valid = false;
      if (got == 0) return false;
      for (std::uint32_t i = 0; i < got && going; ++i) {
        going = record.feed(archive_buffer[i]);
      }
      taken += got;
    }
    std::memcpy(member_names.slot(zip_member_count)->text, record.text(), 13);
    ++zip_member_count;
    pos += size;
    before = size;
  }
  return true;
}
