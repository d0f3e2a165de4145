// archive_steps.cpp: the ZIP and ARC steps of a walk's file handling: which
// files are listed, the notices, the progress fields and the counts.
#include <cstdio>
#include <cstring>

#include "run/run_state.h"
#include "catalog/archive_scan.h"
#include "catalog/archives.h"
#include "catalog/name_record.h"
#include "platform/dos.h"
#include "resources/dialogs.h"
#include "settings/settings.h"
#include "dialogs/run_dialog.h"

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
    if (dos::lseek(handle_, static_cast<std::int64_t>(pos), SEEK_SET) < 0) {
      return 0;
    }
    const int got = dos::read(handle_, buffer, count);
    return got > 0 ? static_cast<std::uint32_t>(got) : 0;
  }
  std::uint64_t length() override {
    const std::int64_t end = dos::lseek(handle_, 0, SEEK_END);
    return end > 0 ? static_cast<std::uint64_t>(end) : 0;
  }

 private:
  int handle_;
};

void show_bypass_notice(const char* format, const char* name) {
  char text[80];
  std::snprintf(text, sizeof text, format, name);
  run_dialog(app_instance, "ERROR_BOX", build_progress.progress_dialog,
             ERRORBOXDLG, text);
}

// Bytes 9-11 of the file's record, as the directory search spelled the name.
bool has_extension(const find_record* entry, const char* extension) {
  char record[13];
  make_name_record(entry->name, record);
  return std::memcmp(record + 9, extension, 3) == 0;
}

void show_archive(const find_record* entry, int name_field, char* saved_text,
                  int count_field, std::uint32_t count) {
  // Kept while the fields are not written too: the refresh after a
  // restore shows it.
  std::snprintf(saved_text, 20, "%s", entry->name);
  if (build_progress.display_suspended) return;
  SetDlgItemText(build_progress.progress_dialog, name_field, entry->name);
  SetDlgItemInt(build_progress.progress_dialog, count_field, count, FALSE);
}

}  // namespace

INT16 read_zip_members(const char* name, std::uint32_t size) {
  // The length comes from the open file itself: it is what the reads see,
  // even when the file changed after the directory search.
  (void)size;
  zip_member_count = 0;
  DosArchive archive(name);
  if (!archive.is_open()) return -1;
  if (!scan_zip_members(archive)) {
    zip_member_count = 0;
    show_bypass_notice("%s has invalid format - Bypassing", name);
    return -1;
  }
  build_progress.zip_members_total += zip_member_count;
  return 0;
}

INT16 read_arc_members(const char* name) {
  arc_member_count = 0;
  DosArchive archive(name);
  if (!archive.is_open()) return -1;
  const bool sound = scan_arc_members(archive);
  // Members read before a faulty header stay counted.
  build_progress.arc_members_total += arc_member_count;
  if (!sound) {
    show_bypass_notice("%s has invalid archive format - Bypassing\n", name);
    return -1;
  }
  return 0;
}

void list_zip_members(find_record* entry) {
  if (build_options.catalog_zips != 1 || !has_extension(entry, "ZIP")) return;
  ++build_progress.zip_files;
  if (read_zip_members(entry->name, entry->size) == -1) return;
  show_archive(entry, ID_ZIP_FIELD, build_progress.zip_text, ID_ZIPS_FIELD,
               build_progress.zip_files);
  write_archive_block(entry->name, zip_member_count);
}

void list_arc_members(find_record* entry) {
  if (build_options.catalog_arcs != 1 || !has_extension(entry, "ARC")) return;
  ++build_progress.arc_files;
  if (read_arc_members(entry->name) == -1) return;
  show_archive(entry, ID_ARC_FIELD, build_progress.arc_text, ID_ARCS_FIELD,
               build_progress.arc_files);
  write_archive_block(entry->name, arc_member_count);
}
