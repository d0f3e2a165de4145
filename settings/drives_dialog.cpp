// The drive selection dialog "DIALOGDRIVES": choosing the drives and options,
// starting the run, and reporting its end.
#include "settings/drives_dialog.h"

#include <cstdio>

#include "catalog/archive_kinds.h"
#include "dialogs/notices.h"
#include "dialogs/paint_rule.h"
#include "dialogs/run_dialog.h"
#include "platform/dos.h"
#include "resources/control_ids.h"
#include "resources/messages.h"
#include "resources/templates.h"
#include "resources/texts.h"
#include "run/progress_dialog.h"
#include "run/run_options.h"
#include "run/run_state.h"
#include "settings/settings.h"

namespace {

// The progress dialog as CreateDialog returned it (0: it could not be made).
// Where the dialog stands is the run's phase (run_phase).
HWND progress_window = 0;

// One box per drive that a run may walk, in the order of the drive indexes.
constexpr int kDriveBoxes = ID_DRIVE_LAST - ID_DRIVE_FIRST + 1;
static_assert(kDriveBoxes == kRunDrives, "one drive box per drive letter");

int get_check(HWND dialog, int id) {
  return static_cast<int>(
      SendMessage(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0));
}
void set_check(HWND dialog, int id, int state) {
  SendMessage(GetDlgItem(dialog, id), BM_SETCHECK, static_cast<WPARAM>(state),
              0);
}

// Drive box `id` stands for the drive of index id - ID_DRIVE_FIRST.
bool drive_exists(int id) {
  return drive_number(id - ID_DRIVE_FIRST) <= build_options.drive_count;
}

void open_dialog(HWND dialog) {
  progress_window = 0;
  SetClassWord(dialog, GCW_HICON, LoadIcon(app_instance, "ICON2"));
  // Making the current drive current again reports the number of drives.
  build_options.drive_count =
      static_cast<std::uint16_t>(dos::setdisk(dos::getdisk()));
  read_settings();
  for (int i = 0; i < kDriveBoxes; ++i) {
    const int id = ID_DRIVE_FIRST + i;
    set_check(dialog, id, drive_exists(id) ? build_options.drive_flags[i] : 2);
  }
  for (int k = 0; k < ARCHIVE_KINDS; ++k) {
    set_check(dialog, archive_kinds[k].option_box,
              build_options.catalog_archives[k]);
  }
  set_check(dialog, ID_SAVE_SETTINGS, 1);
}

void press_ok(HWND dialog) {
  // One run per program: a second begin_run would reopen the open catalog.
  if (run_phase != RunPhase::idle) return;
  if (!begin_run()) {
    run_dialog(app_instance, "ERROR_BOX_OK", dialog, ERRORBOXDLGOK,
               CANNOT_OPEN_TEMP_TEXT);
    EndDialog(dialog, 1);
    return;
  }
  // A greyed box stores 2, which write_settings leaves out of the list.
  for (int i = 0; i < kDriveBoxes; ++i)
    build_options.drive_flags[i] =
        static_cast<std::uint16_t>(get_check(dialog, ID_DRIVE_FIRST + i));
  for (int k = 0; k < ARCHIVE_KINDS; ++k) {
    build_options.catalog_archives[k] = static_cast<std::uint16_t>(
        get_check(dialog, archive_kinds[k].option_box));
  }
  if (get_check(dialog, ID_SAVE_SETTINGS) == 1) write_settings();
  // Its WM_INITDIALOG starts the run.
  progress_window = CreateDialog(app_instance, "NBROBUILD", dialog, BUILDDLG);
}

void press_cancel(HWND dialog) {
  switch (run_phase) {
    case RunPhase::idle:
      EndDialog(dialog, 0);
      return;
    case RunPhase::open:
      // No progress dialog began the walk, so no run will ever report.
      EndDialog(dialog, 0);
      return;
    case RunPhase::walking:
      // As the progress dialog's own Cancel.
      request_stop();
      return;
    case RunPhase::pausing:
    case RunPhase::reported:
      // In the pause after the walk the run stands completed.
      return;
  }
}

void click_drive(HWND dialog, int id) {
  // BS_3STATE boxes never change themselves; a missing drive stays greyed.
  int state = 2;
  if (drive_exists(id)) state = get_check(dialog, id) == 1 ? 0 : 1;
  set_check(dialog, id, state);
}

void reset_drives(HWND dialog) {
  for (int id = ID_DRIVE_FIRST; id <= ID_DRIVE_LAST && drive_exists(id); ++id)
    set_check(dialog, id, 0);
}

void command(HWND dialog, int id, WORD notification) {
  if (id == ID_OK) {
    press_ok(dialog);
  } else if (id == ID_CANCEL) {
    press_cancel(dialog);
  } else if (id >= ID_DRIVE_FIRST && id <= ID_DRIVE_LAST) {
    if (notification == BN_CLICKED) click_drive(dialog, id);
  } else if (id == ID_RESET_DRIVES) {
    reset_drives(dialog);
  }
}

void build_done(HWND dialog) {
  // The progress dialog's handler is still on the stack; it touches nothing
  // after its send returns.
  DestroyWindow(progress_window);
  progress_window = 0;
  build_progress.progress_dialog = 0;
  char text[64];
  if (build_progress.abort_requested == 0) {
    std::snprintf(text, sizeof text, FINISHED_FORMAT,
                  static_cast<unsigned>(finish_count()));
  } else {
    std::snprintf(text, sizeof text, "%s", ABORTED_TEXT);
  }
  run_dialog(app_instance, "ERROR_BOX", dialog, ERRORBOXDLG, text);
  EndDialog(dialog, 1);
}

}  // namespace

BOOL DRIVESDLG(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  build_progress.main_dialog = dialog;
  BOOL result = 0;
  if (follow_paint_rule(dialog, message, wparam, drives_frames, &result))
    return result;
  switch (message) {
    case WM_INITDIALOG:
      open_dialog(dialog);
      return 1;
    case WM_COMMAND:
      command(dialog, wparam, HIWORD(static_cast<DWORD>(lparam)));
      return 1;
    case WM_CLOSE:
      PostMessage(dialog, WM_COMMAND, ID_CANCEL, 0);
      return 1;
    case WM_ICONERASEBKGND:
      // Only a minimised dialog gets this; its progress dialog is hidden.
      build_progress.display_suspended = 1;
      return 1;
    case WM_SIZE:
      if (wparam == SIZE_RESTORED) {
        build_progress.display_suspended = 0;
        refresh_progress();
      }
      return 1;
    case WM_BUILDDONE:
      build_done(dialog);
      return 1;
    default:
      return 0;
  }
}
