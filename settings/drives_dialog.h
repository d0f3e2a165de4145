// drives_dialog.h: the drive selection dialog "DIALOGDRIVES", the program's
// main window.
#pragma once

#include "platform/win16.h"

BOOL DRIVESDLG(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
