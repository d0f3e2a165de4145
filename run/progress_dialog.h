// progress_dialog.h: the modeless progress dialog "NBROBUILD" in which a
// build run takes place.
#pragma once

#include "platform/win16.h"

// The timer of the one-second pause after a completed run: finish_run starts
// it, the dialog's WM_TIMER ends it.
inline constexpr UINT kFinishTimer = 1;

// WM_INITDIALOG starts the walk (start_walk) and posts WM_BUILDSTART, whose
// handling runs the whole build (walk_drives, then finish_run). Cancel (220)
// asks the walk to stop while walk_drives has not returned; WM_CLOSE does
// nothing; WM_TIMER (the finish pause) reports the completed run.
BOOL BUILDDLG(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Writes all eight value fields of the progress dialog from build_progress,
// whether or not updates are suspended.
void refresh_progress();
