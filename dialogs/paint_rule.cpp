// paint_rule.cpp: the paint rule: the platform paints first, then the 3-D
// look goes over it.
#include "dialogs/paint_rule.h"

#include "resources/messages.h"
#include "three_d/three_d.h"

bool follow_paint_rule(HWND dialog, UINT message, WPARAM wparam,
                       const FramedControls& frames, BOOL* result) {
  switch (message) {
    case WM_PAINT:
      // Posted, so that the default painting runs before the look is drawn.
      PostMessage(dialog, WM_DRAW3D, 0, 0);
      *result = 0;
      return true;
    case WM_DRAW3D:
      three_d_paint_dialog(dialog, 0);
      for (int i = 0; i < frames.count; ++i)
        three_d_frame_control(dialog, frames.ids[i], 1, 2);
      *result = 1;
      return true;
    case WM_CTLCOLOR:
      *result = static_cast<BOOL>(
          three_d_control_colour(dialog, static_cast<HDC>(wparam)));
      return true;
    default:
      return false;
  }
}
