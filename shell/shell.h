// shell.h: the program's entry, the dialog runner and the two notices.
#pragma once

#include "platform/win16.h"

// The instance handle that the platform passed to WinMain.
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
