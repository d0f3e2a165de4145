// paint_rule.h: the paint rule that every dialog of the program but
// DEFAULTDLG follows: the platform paints first, then the 3-D look goes
// over it.
#pragma once

#include "platform/win16.h"
#include "resources/templates.h"

// For WM_PAINT (posts WM_DRAW3D, result 0), WM_DRAW3D (the 3-D dialog entry,
// then the frame entry for each of `frames` in order, result 1) and
// WM_CTLCOLOR (result the 3-D brush) it sets *result and returns true; for
// any other message it returns false and leaves *result alone.
bool follow_paint_rule(HWND dialog, UINT message, WPARAM wparam,
                       const FramedControls& frames, BOOL* result);
