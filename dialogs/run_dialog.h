// run_dialog.h: the dialog runner, which runs every dialog of the program
// from its resources and hands it its text.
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

// The text that run_dialog hands to the dialog it runs, looked up from
// WM_INITDIALOG's long parameter; nullptr when the parameter names none.
// (An address does not fit the 32-bit long parameter on this host, so
// run_dialog passes a number that names the text while the dialog runs.)
const char* dialog_text(LPARAM param);
