// notices.cpp: DEFAULTDLG and the two notices, "ERROR_BOX" (timed) and
// "ERROR_BOX_OK".
#include "dialogs/notices.h"

#include "dialogs/paint_rule.h"
#include "dialogs/run_dialog.h"
#include "resources/control_ids.h"
#include "resources/templates.h"

namespace {

constexpr UINT kNoticeTimer = 1;
constexpr UINT kNoticeMilliseconds = 1500;

void show_text(HWND dialog, LPARAM param) {
  if (const char* text = dialog_text(param))
    SetDlgItemText(dialog, ID_NOTICE_TEXT, text);
}

}  // namespace

BOOL DEFAULTDLG(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      return 1;
    case WM_COMMAND:
      if (wparam == ID_OK) {
        EndDialog(dialog, 1);
        return 1;
      }
      if (wparam == ID_CANCEL) {
        EndDialog(dialog, 2);
        return 1;
      }
      return 0;
    case WM_CLOSE:
      SendMessage(dialog, WM_COMMAND, ID_CANCEL, 0);
      return 1;
    default:
      return 0;
  }
}

BOOL ERRORBOXDLG(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  BOOL result = 0;
  if (follow_paint_rule(dialog, message, wparam, notice_frames, &result))
    return result;
  switch (message) {
    case WM_INITDIALOG:
      show_text(dialog, lparam);
      // Only the timer ends this notice: without one it would never go, and
      // the build it pauses would never go on.
      if (SetTimer(dialog, kNoticeTimer, kNoticeMilliseconds, nullptr) == 0)
        EndDialog(dialog, 1);
      return 1;
    case WM_TIMER:
      KillTimer(dialog, kNoticeTimer);
      EndDialog(dialog, 1);
      return 1;
    default:
      // Ok and Cancel from the keyboard included: they do nothing here.
      return 0;
  }
}

BOOL ERRORBOXDLGOK(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  BOOL result = 0;
  if (follow_paint_rule(dialog, message, wparam, notice_ok_frames, &result))
    return result;
  switch (message) {
    case WM_INITDIALOG:
      show_text(dialog, lparam);
      return 1;
    case WM_COMMAND:
      // Cancel (the Escape key) is left unhandled, so the notice stays.
      if (wparam == ID_OK) {
        EndDialog(dialog, 1);
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}
