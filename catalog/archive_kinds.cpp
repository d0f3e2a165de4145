// archive_kinds.cpp: the table of archive kinds, and the listing of one
// archive file: which files are listed, the reading and its notice.
#include "catalog/archive_kinds.h"

#include <cstdio>
#include <cstring>

#include "catalog/arc_scan.h"
#include "catalog/archive_source.h"
#include "catalog/zip_scan.h"
#include "dialogs/notices.h"
#include "dialogs/run_dialog.h"
#include "platform/dos.h"
#include "resources/control_ids.h"
#include "resources/texts.h"

const ArchiveKind archive_kinds[ARCHIVE_KINDS] = {
    {"ZIP", scan_zip_members, &zip_member_count, false, ZIP_BYPASS_FORMAT,
     ID_CATALOG_ZIPS, ID_ZIP_FIELD, ID_ZIPS_FIELD},
    {"ARC", scan_arc_members, &arc_member_count, true, ARC_BYPASS_FORMAT,
     ID_CATALOG_ARCS, ID_ARC_FIELD, ID_ARCS_FIELD},
};

namespace {

// An archive file opened through DOS, read-only: a read-only archive is
// listed like any other, and nothing is ever written to it.
class DosArchive : public ArchiveSource {
 public:
  explicit DosArchive(const char* name)
      : handle_(dos::open(name, dos::OPEN_READ)) {}
  ~DosArchive() override {
    if (handle_ >= 0) dos::close(handle_);
  }
  DosArchive(const DosArchive&) = delete;
  DosArchive& operator=(const DosArchive&) = delete;

  bool is_open() const { return handle_ >= 0; }
  std::uint32_t read_at(std::uint64_t pos, std::uint8_t* buffer,
                        std::uint32_t count) override {
    if (pos != offset_ &&
        dos::lseek(handle_, static_cast<std::int64_t>(pos), SEEK_SET) < 0) {
      offset_ = kUnknown;
      return 0;
    }
    return read_here(pos, buffer, count);
  }
  std::uint64_t length() override {
    const std::int64_t end = dos::lseek(handle_, 0, SEEK_END);
    offset_ = end >= 0 ? static_cast<std::uint64_t>(end) : kUnknown;
    return end > 0 ? static_cast<std::uint64_t>(end) : 0;
  }
  // Positioned from the end in one call: the tail's start is also the
  // length, less `count`. A file shorter than that is read from its start.
  std::uint32_t read_tail(std::uint8_t* buffer, std::uint32_t count,
                          std::uint64_t* length) override {
    const std::int64_t start =
        dos::lseek(handle_, -static_cast<std::int64_t>(count), SEEK_END);
    if (start < 0) return ArchiveSource::read_tail(buffer, count, length);
    *length = static_cast<std::uint64_t>(start) + count;
    return read_here(static_cast<std::uint64_t>(start), buffer, count);
  }

 private:
  static constexpr std::uint64_t kUnknown = ~std::uint64_t{0};
  // Reads at the file's offset, which is pos.
  std::uint32_t read_here(std::uint64_t pos, std::uint8_t* buffer,
                          std::uint32_t count) {
    const int got = dos::read(handle_, buffer, count);
    offset_ = got >= 0 ? pos + static_cast<std::uint32_t>(got) : kUnknown;
    return got > 0 ? static_cast<std::uint32_t>(got) : 0;
  }

  int handle_;
  std::uint64_t offset_ = 0;  // the file's offset, kUnknown after a failure
};

}  // namespace

int archive_kind_of(const char* record, const std::uint16_t* options) {
  // Bytes 9-11 of the record: the extension as the directory search spelled
  // the name.
  for (int k = 0; k < ARCHIVE_KINDS; ++k) {
    if (options[k] == 1 &&
        std::memcmp(record + 9, archive_kinds[k].extension, 3) == 0) {
      return k;
    }
  }
  return -1;
}

MemberListing read_archive_members(const ArchiveKind& kind, const char* name,
                                   HWND owner) {
  // The length comes from the open file itself: it is what the reads see,
  // even when the file changed after the directory search.
  DosArchive archive(name);
  if (!archive.is_open()) return {false, 0};
  if (kind.scan(archive)) return {true, *kind.member_count};
  char text[80];
  std::snprintf(text, sizeof text, kind.bypass_format, name);
  run_dialog(app_instance, "ERROR_BOX", owner, ERRORBOXDLG, text);
  return {false, kind.faulty_members_count ? *kind.member_count : 0};
}
