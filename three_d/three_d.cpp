// The 3-D look: a grey face, controls framed with a light and a dark edge,
// the dialog's client area raised with the same two edges.
#include "three_d/three_d.h"

namespace {

std::vector<three_d::Call>* recorded = nullptr;

void record(int ordinal, HWND dialog, int a, int b, int c) {
  if (recorded) recorded->push_back({ordinal, dialog, a, b, c});
}

// Stock brushes: nothing to create, so nothing to free or leak.
HBRUSH face_brush() { return GetStockObject(LTGRAY_BRUSH); }
HBRUSH light_brush() { return GetStockObject(WHITE_BRUSH); }
HBRUSH dark_brush() { return GetStockObject(GRAY_BRUSH); }

constexpr COLORREF kFaceColour = RGB(192, 192, 192);
constexpr COLORREF kTextColour = RGB(0, 0, 0);

// The client area's top-left corner in screen coordinates. The frame is as
// wide on the left, right and bottom; any caption adds to the top only.
POINT client_origin(HWND dialog) {
  RECT window{}, client{};
  GetWindowRect(dialog, &window);
  GetClientRect(dialog, &client);
  const int border = ((window.right - window.left) - client.right) / 2;
  return {static_cast<std::int16_t>(window.left + border),
          static_cast<std::int16_t>(window.bottom - border - client.bottom)};
}

}  // namespace

HBRUSH three_d_control_colour(HWND dialog, HDC dc) {
  record(2, dialog, dc, 0, 0);
  SetTextColor(dc, kTextColour);
  SetBkColor(dc, kFaceColour);
  return face_brush();
}

void three_d_frame_control(HWND dialog, INT16 id, INT16 a, INT16 b) {
  record(3, dialog, id, a, b);
  const HWND control = GetDlgItem(dialog, id);
  if (control == 0) return;
  RECT r{};
  GetWindowRect(control, &r);
  const POINT origin = client_origin(dialog);
  r.left -= origin.x;
  r.right -= origin.x;
  r.top -= origin.y;
  r.bottom -= origin.y;
  // One display unit outside the control, in the room that the display
  // leaves round it (a display without that room leaves the frame out).
  --r.left;
  --r.top;
  ++r.right;
  ++r.bottom;
  const HDC dc = GetDC(dialog);
  if (dc == 0) return;
  // Sunk into the raised face: dark above and left, light below and right.
  FrameEdges(dc, &r, dark_brush(), light_brush());
  ReleaseDC(dialog, dc);
}

void three_d_paint_dialog(HWND dialog, INT16 zero) {
  record(5, dialog, zero, 0, 0);
  const HDC dc = GetDC(dialog);
  if (dc == 0) return;
  RECT r{};
  GetClientRect(dialog, &r);
  // Only the edge: the platform has painted the face and the controls.
  FrameEdges(dc, &r, light_brush(), dark_brush());
  ReleaseDC(dialog, dc);
}

namespace three_d {
void record_calls(std::vector<Call>* sink) { recorded = sink; }
}  // namespace three_d
