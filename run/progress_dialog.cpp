// progress_dialog.cpp: the dialog procedure of the progress dialog, and the
// refresh of its fields.
#include "run/progress_dialog.h"

#include "catalog/archive_kinds.h"
#include "dialogs/paint_rule.h"
#include "resources/control_ids.h"
#include "resources/messages.h"
#include "resources/templates.h"
#include "run/drive_loop.h"
#include "run/run_state.h"

BOOL BUILDDLG(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  BOOL result = 0;
  if (follow_paint_rule(dialog, message, wparam, build_frames, &result)) {
    return result;
  }
  switch (message) {
    case WM_INITDIALOG:
      start_walk(dialog);
      PostMessage(dialog, WM_BUILDSTART, 0, 0);
      return 1;
    case WM_BUILDSTART:
      walk_drives();
      // From here a Cancel no longer stops anything: the run ends as the
      // walk left it.
      end_walk();
      finish_run();
      return 1;
    case WM_COMMAND:
      if (wparam == ID_BUILD_CANCEL) request_stop();
      return 1;
    case WM_CLOSE:
      return 1;
    case WM_TIMER:
      KillTimer(dialog, kFinishTimer);
      report_build_done();
      return 1;
    default:
      return 0;
  }
}

namespace {

// A text that nothing has set yet leaves its field at the template's text
// ("\\", "_", "C"): a field keeps that until its first update.
void refresh_text(HWND dialog, int id, const char* text) {
  if (text[0] != '\0') SetDlgItemText(dialog, id, text);
}

}  // namespace

void refresh_progress() {
  // Every count is shown unsigned, the archive counts included: they are
  // 32-bit and never negative.
  HWND dialog = build_progress.progress_dialog;
  refresh_text(dialog, ID_DIR_FIELD, build_progress.dir_text);
  SetDlgItemInt(dialog, ID_DIRS_FIELD, build_progress.dirs_total, FALSE);
  for (int k = 0; k < ARCHIVE_KINDS; ++k) {
    const ArchiveProgress& a = build_progress.archives[k];
    refresh_text(dialog, archive_kinds[k].name_field, a.text);
    SetDlgItemInt(dialog, archive_kinds[k].count_field, a.files, FALSE);
  }
  refresh_text(dialog, ID_DRIVE_FIELD, build_progress.drive_text);
  SetDlgItemInt(dialog, ID_FILES_FIELD, build_progress.files_total, FALSE);
}
