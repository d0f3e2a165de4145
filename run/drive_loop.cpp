// drive_loop.cpp: the loop over the chosen drives, and the end of the run.
#include "run/drive_loop.h"

#include "resources/control_ids.h"
#include "resources/messages.h"
#include "resources/texts.h"
#include "run/progress_dialog.h"
#include "run/recording.h"
#include "run/run_options.h"
#include "run/run_state.h"
#include "run/walker.h"

namespace {

constexpr UINT kFinishPause = 1000;

bool aborted() { return build_progress.abort_requested != 0; }

void walk_drive(int index) {
  build_progress.drive_text[0] = drive_letter(index);
  build_progress.drive_text[1] = '\0';
  if (build_progress.display_suspended == 0) {
    SetDlgItemText(build_progress.progress_dialog, ID_DRIVE_FIELD,
                   build_progress.drive_text);
  }
  char saved[kDirPathSize];
  save_current_dir(saved);
  dos::chdir("\\");
  walk_tree(on_directory, on_file, "*.*");
  if (aborted()) return;
  flush_dir_names();
  dos::chdir(saved);
}

}  // namespace

void walk_drives() {
  for (int i = 0; i < build_options.drive_count && i < kRunDrives; ++i) {
    if (build_options.drive_flags[i] == 0) continue;
    const int drive = drive_number(i);
    dos::setdisk(drive);
    if (dos::getdisk() != drive) continue;  // no drive behind the letter
    walk_drive(i);
    if (aborted()) return;
  }
}

void report_build_done() {
  SendMessage(build_progress.main_dialog, WM_BUILDDONE, 0, 0);
  mark_reported();
}

void finish_run() {
  dos::FILE* stream = catalog_stream;
  catalog_stream = nullptr;
  if (aborted()) {
    dos::fclose(stream);
    dos::unlink(build_options.temp_catalog_path);
    report_build_done();
    return;
  }
  // The catalog file is replaced only by a temporary catalog that was
  // written whole, and in one step, so it is never missing or partial.
  if (dos::fclose(stream) != 0) {
    end_program_on_write_failure(WRITE_FAILURE_TEXT);
  }
  if (dos::replace_file(build_options.temp_catalog_path,
                        build_options.catalog_path) != 0) {
    end_program_on_write_failure(INSTALL_FAILURE_TEXT);
  }
  restore_start_dir();
  if (SetTimer(build_progress.progress_dialog, kFinishTimer, kFinishPause,
               nullptr) == 0) {
    report_build_done();
  }
}
