// recording.cpp: the walker's two callbacks of a build run. on_directory
// writes the previous directory's names and then the directory line;
// on_file keeps the program responsive (one pending message per file),
// counts the file, records its name and offers it to the archive steps.
#include "run/recording.h"

#include <cstdio>
#include <cstring>

#include "run/run_state.h"
#include "catalog/archives.h"
#include "resources/dialogs.h"
#include "dialogs/run_dialog.h"

NameTable dir_names(2009);
std::uint32_t dir_name_count;

namespace {

// "(Dir)", a path of at most 262 characters, a backslash, "\n", terminator.
constexpr std::size_t kLineSize = 5 + 262 + 2 + 1;

// The path is kept even while the fields are not written, so that the
// refresh after a restore shows the directory the walk is in.
void show_directory(const char* path) {
  std::snprintf(build_progress.dir_text, sizeof build_progress.dir_text, "%s",
                path);
  if (build_progress.display_suspended != 0) return;
  HWND dialog = build_progress.progress_dialog;
  SetDlgItemText(dialog, ID_DIR_FIELD, path);
  SetDlgItemInt(dialog, ID_DIRS_FIELD, build_progress.dirs_total, FALSE);
}

}  // namespace

void flush_dir_names() {
  write_name_list(dir_names.data(), dir_name_count);
  dir_name_count = 0;
}

INT16 on_directory(INT16 code, const char* path) {
  if (code != 1) return 0;
  ++build_progress.dirs_total;
  show_directory(path);

  flush_dir_names();

  char line[kLineSize];
  std::size_t length = std::strlen(path);
  bool ends_in_backslash = length > 0 && path[length - 1] == '\\';
  std::snprintf(line, sizeof line, "(Dir)%s%s", path,
                ends_in_backslash ? "\n" : "\\\n");
  if (dos::fputs(line, catalog_stream) < 0) {
    run_dialog(app_instance, "ERROR_BOX", build_progress.progress_dialog,
               ERRORBOXDLG, "Error writing output file");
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

  make_name_record(entry->name, dir_names.slot(dir_name_count)->text);
  ++dir_name_count;

  list_zip_members(entry);
  list_arc_members(entry);
  return build_progress.abort_requested != 0 ? -1 : 0;
}
