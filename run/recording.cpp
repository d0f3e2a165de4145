// recording.cpp: the walker's two callbacks of a build run. on_directory
// writes the previous directory's names and then the directory line;
// on_file keeps the program responsive (one pending message per file),
// counts the file, records its name and offers it to the archive steps.
#include "run/recording.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "catalog/archive_kinds.h"
#include "catalog/name_list.h"
#include "dialogs/notices.h"
#include "dialogs/run_dialog.h"
#include "resources/control_ids.h"
#include "resources/texts.h"
#include "run/run_options.h"
#include "run/run_state.h"

NameTable dir_names(2009);
std::uint32_t dir_name_count;

namespace {

// "(Dir)", the longest path that the walk reaches, a backslash, "\n",
// terminator.
constexpr std::size_t kLineSize = 5 + (kDosPathLimit - 1) + 2 + 1;

// Joins `parts` into `out` (`size` bytes, terminator included), cut to
// fit as snprintf cuts: a walk makes such a text for every directory.
void join_cut(char* out, std::size_t size,
              std::initializer_list<std::string_view> parts) {
  std::size_t used = 0;
  for (std::string_view part : parts) {
    const std::size_t n = std::min(part.size(), size - 1 - used);
    std::memcpy(out + used, part.data(), n);
    used += n;
  }
  out[used] = 0;
}

// The path is kept even while the fields are not written, so that the
// refresh after a restore shows the directory the walk is in.
void show_directory(const char* path) {
  join_cut(build_progress.dir_text, sizeof build_progress.dir_text, {path});
  if (build_progress.display_suspended != 0) return;
  HWND dialog = build_progress.progress_dialog;
  SetDlgItemText(dialog, ID_DIR_FIELD, path);
  SetDlgItemInt(dialog, ID_DIRS_FIELD, build_progress.dirs_total, FALSE);
}

}  // namespace

void flush_dir_names() {
  // The catalog cannot be trusted once a name line is lost, so the run
  // ends here rather than install a catalog with a hole in it.
  if (!write_name_list(catalog_stream, dir_names.data(), dir_name_count)) {
    end_program_on_write_failure(WRITE_FAILURE_TEXT);
  }
  dir_name_count = 0;
}

void list_archive(const find_record* entry, const char* record) {
  const int k = archive_kind_of(record, build_options.catalog_archives);
  if (k < 0) return;
  const ArchiveKind& kind = archive_kinds[k];
  ArchiveProgress& progress = build_progress.archives[k];
  ++progress.files;
  const MemberListing listing =
      read_archive_members(kind, entry->name, build_progress.progress_dialog);
  progress.members_total += listing.members;
  if (!listing.listed) return;
  // Kept while the fields are not written too: the refresh after a
  // restore shows it.
  join_cut(progress.text, sizeof progress.text, {entry->name});
  if (build_progress.display_suspended == 0) {
    SetDlgItemText(build_progress.progress_dialog, kind.name_field,
                   entry->name);
    SetDlgItemInt(build_progress.progress_dialog, kind.count_field,
                  progress.files, FALSE);
  }
  if (!write_archive_block(catalog_stream, entry->name, listing.members)) {
    end_program_on_write_failure(WRITE_FAILURE_TEXT);
  }
}

INT16 on_directory(INT16 code, const char* path) {
  if (code != 1) return 0;
  ++build_progress.dirs_total;
  show_directory(path);

  flush_dir_names();

  char line[kLineSize];
  std::size_t length = std::strlen(path);
  bool ends_in_backslash = length > 0 && path[length - 1] == '\\';
  join_cut(line, sizeof line,
           {"(Dir)", {path, length}, ends_in_backslash ? "\n" : "\\\n"});
  if (dos::fputs(line, catalog_stream) < 0) {
    run_dialog(app_instance, "ERROR_BOX", build_progress.progress_dialog,
               ERRORBOXDLG, DIR_LINE_FAILED_TEXT);
    // A catalog that lost a line must never be installed: end here, as a
    // failed name line does, with the temporary catalog left as it is.
    end_program_on_write_failure(WRITE_FAILURE_TEXT);
  }
  return 0;
}

INT16 on_file(find_record* entry) {
  MSG message;
  if (PeekMessage(&message, 0, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessage(&message);
  }

  ++build_progress.files_total;
  if (build_progress.files_total % 5 == 0 &&
      build_progress.display_suspended == 0) {
    SetDlgItemInt(build_progress.progress_dialog, ID_FILES_FIELD,
                  build_progress.files_total, FALSE);
  }

  char* record = dir_names.slot(dir_name_count)->text;
  make_name_record(entry->name, record);
  ++dir_name_count;

  list_archive(entry, record);
  return build_progress.abort_requested != 0 ? -1 : 0;
}
