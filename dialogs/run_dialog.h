// run_dialog.h: the dialog runner, DEFAULTDLG, the two notices and the paint
// rule that every dialog of the program follows.
#pragma once

#include "platform/win16.h"

// The instance handle that the platform passed to WinMain; every dialog of
// the program is made from its resources.
extern HINSTANCE app_instance;

// Runs the named template modally under `proc` (nullptr: DEFAULTDLG), handing
// it `text` (may be nullptr) as WM_INITDIALOG's long parameter. Returns the
// EndDialog value, or -1 when the dialog cannot be created.
INT16 run_dialog(HINSTANCE instance, const char* template_name, HWND owner,
                 DLGPROC proc, const char* text);

// Ok ends with 1, Cancel and WM_CLOSE with 2.
BOOL DEFAULTDLG(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// The timed notice "ERROR_BOX": shows its text, ends after 1500 ms.
BOOL ERRORBOXDLG(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// The notice "ERROR_BOX_OK": shows its text, ends on Ok with 1.
BOOL ERRORBOXDLGOK(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// The text that run_dialog hands to the dialog it runs, looked up from
// WM_INITDIALOG's long parameter; nullptr when the parameter names none.
// (An address does not fit the 32-bit long parameter on this host, so
// run_dialog passes a number that names the text while the dialog runs.)
const char* dialog_text(LPARAM param);

// The paint rule of every dialog but DEFAULTDLG. For WM_PAINT (posts
// WM_DRAW3D, result 0), WM_DRAW3D (the 3-D dialog entry, then the frame
// entry for each of `ids` in order, result 1) and WM_CTLCOLOR (result the 3-D
// brush) it sets *result and returns true; for any other message it returns
// false and leaves *result alone.
bool follow_paint_rule(HWND dialog, UINT message, WPARAM wparam,
                       const INT16* ids, int id_count, BOOL* result);
