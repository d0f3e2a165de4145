// progress_dialog.h: the modeless progress dialog "NBROBUILD" in which a
// build run takes place.
#pragma once

#include "platform/win16.h"

BOOL BUILDDLG(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Writes all eight value fields of the progress dialog from build_progress.
void refresh_progress();
