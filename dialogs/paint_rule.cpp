// The paint rule: the platform paints first, then the 3-D look goes over it.
#include "resources/dialogs.h"
#include "dialogs/run_dialog.h"
#include "three_d/three_d.h"

bool follow_paint_rule(HWND dialog, UINT message, WPARAM wparam,
                       const INT16* ids, int id_count, BOOL* result) {
  switch (message) {
    case WM_PAINT:
      // Posted, so that the default painting runs before the look is drawn.
      PostMessage(dialog, WM_DRAW3D, 0, 0);
      *result = 0;
      return true;
    case WM_DRAW3D:
      three_d_paint_dialog(dialog, 0);
      for (int i = 0; i < id_count; ++i)
        three_d_frame_control(dialog, ids[i], 1, 2);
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
