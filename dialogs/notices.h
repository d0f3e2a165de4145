// notices.h: DEFAULTDLG and the procedures of the two notices.
#pragma once

#include "platform/win16.h"

// Ok ends with 1, Cancel and WM_CLOSE with 2.
BOOL DEFAULTDLG(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// The timed notice "ERROR_BOX": shows its text, ends after 1500 ms.
BOOL ERRORBOXDLG(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// The notice "ERROR_BOX_OK": shows its text, ends on Ok with 1.
BOOL ERRORBOXDLGOK(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
