// three_d.h: the 3-D look module. The program calls its three entries under
// the paint rule; they draw through the platform's GDI.
#pragma once

#include <vector>

#include "platform/win16.h"

// Entry 2: the brush with which the platform paints a control's background
// (returned as the dialog procedure's result for WM_CTLCOLOR).
HBRUSH three_d_control_colour(HWND dialog, HDC dc);
// Entry 3: a 3-D frame round control `id` of the dialog (the program always
// passes 1 and 2).
void three_d_frame_control(HWND dialog, INT16 id, INT16 a, INT16 b);
// Entry 5: the 3-D background of the dialog as a whole (the program passes 0).
void three_d_paint_dialog(HWND dialog, INT16 zero);

namespace three_d {
// A record of the entries called, for tests: ordinal (2, 3 or 5) and the
// arguments as passed (unused ones 0).
struct Call {
  int ordinal;
  HWND dialog;
  int a, b, c;
  bool operator==(const Call&) const = default;
};
// Every later call is appended to *sink; nullptr stops recording.
void record_calls(std::vector<Call>* sink);
}  // namespace three_d
