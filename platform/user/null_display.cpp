// null_display.cpp: the display that draws nothing; layout keeps dialog units.
#include "platform/user/null_display.h"

namespace w16 {

namespace {
// Null-display windows have a frame of 1 unit and a caption row of 10 units
// when they have a caption, so that client and window rectangles differ as
// they do on a screen.
constexpr std::int16_t kFrame = 1;
constexpr std::int16_t kCaption = 10;
// Side of the square minimize box; at 8 units it fits inside the 10-unit caption row.
constexpr std::int16_t kBox = 8;

DrawRecord record(DrawRecord::Op op, HWND window) {
  DrawRecord r{};
  r.op = op;
  r.window = window;
  return r;
}
}  // namespace

// The template's cx and cy are the client size, and the window grows around it. With a border and
// caption, an owner client at (10, 20) and a template at (5, 6) sized 100 by 50, the window is
// (15, 26, 117, 88) and the client (16, 37, 116, 87), again 100 by 50.
WindowLayout NullDisplay::layout(const DialogTemplate& tmpl,
                                 const RECT* owner_client) {
  WindowLayout out{};
  std::int16_t ox = owner_client ? owner_client->left : 0;
  std::int16_t oy = owner_client ? owner_client->top : 0;
  // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must be set; either one alone
  // gives a frame without a caption row.
  bool caption = (tmpl.style & WS_CAPTION) == WS_CAPTION;
  bool border = (tmpl.style & (WS_BORDER | WS_DLGFRAME)) != 0;
  std::int16_t frame = border ? kFrame : 0;
  std::int16_t top_extra =
      static_cast<std::int16_t>(frame + (caption ? kCaption : 0));
  out.window = {
      static_cast<std::int16_t>(ox + tmpl.x),
      static_cast<std::int16_t>(oy + tmpl.y),
      static_cast<std::int16_t>(ox + tmpl.x + tmpl.cx + 2 * frame),
      static_cast<std::int16_t>(oy + tmpl.y + tmpl.cy + top_extra + frame)};
  out.client = {static_cast<std::int16_t>(out.window.left + frame),
                static_cast<std::int16_t>(out.window.top + top_extra),
                static_cast<std::int16_t>(out.window.right - frame),
                static_cast<std::int16_t>(out.window.bottom - frame)};
  // The box sits against the inner right edge of the caption: for a window of (15, 26, 117, 88) it
  // is (108, 27, 116, 35).
  if (caption && (tmpl.style & WS_MINIMIZEBOX)) {
    out.minimize_box = {
        static_cast<std::int16_t>(out.window.right - frame - kBox),
        static_cast<std::int16_t>(out.window.top + frame),
        static_cast<std::int16_t>(out.window.right - frame),
        static_cast<std::int16_t>(out.window.top + frame + kBox)};
  }
  // One rectangle per control, in template order, so index i here is index i in tmpl.controls.
  // They keep the template's own origin and are not shifted by the window or client position.
  for (int i = 0; i < tmpl.control_count; ++i) {
    const ControlTemplate& c = tmpl.controls[i];
    out.controls.push_back({c.x, c.y, static_cast<std::int16_t>(c.x + c.cx),
                            static_cast<std::int16_t>(c.y + c.cy)});
  }
  return out;
}

RECT NullDisplay::map_dialog_rect(const DialogTemplate& tmpl,
                                  const RECT& dialog_units) {
  return dialog_units;
}

RECT NullDisplay::icon_rect(HWND window) { return {0, 0, 0, 0}; }

void NullDisplay::windows_changed(const std::vector<TopLevel>& bottom_to_top) {
  shown_ = bottom_to_top;
}

void NullDisplay::window_destroyed(HWND window) {}

void NullDisplay::focus_changed(HWND focus) { focus_ = focus; }

// Every paint and drawing call ends here; while recording is off its record is built and then
// dropped.
void NullDisplay::add(DrawRecord record) {
  if (recording_) records_.push_back(std::move(record));
}

void NullDisplay::begin_paint(HWND window) {
  add(record(DrawRecord::Op::BeginPaint, window));
}

void NullDisplay::paint_window(HWND window, const WindowPaint& paint) {
  DrawRecord r = record(DrawRecord::Op::PaintWindow, window);
  r.text = paint.caption;
  r.colour = paint.face;
  add(std::move(r));
}

void NullDisplay::paint_control(HWND window, const ControlPaint& paint) {
  // The initialisers are positional and must follow the field order of DrawRecord. The background
  // goes in colour and the text colour in colour2, the reverse of text(), and a swap would still
  // compile.
  DrawRecord r{DrawRecord::Op::PaintControl,
               window,
               paint.rect,
               paint.text,
               paint.back_colour,
               paint.text_colour,
               paint.control,
               paint.icon,
               paint.kind,
               paint.enabled,
               paint.focused,
               paint.is_default};
  add(std::move(r));
}

void NullDisplay::end_paint(HWND window) {
  add(record(DrawRecord::Op::EndPaint, window));
}

void NullDisplay::paint_icon(HWND window, const IconResource* icon) {
  DrawRecord r = record(DrawRecord::Op::PaintIcon, window);
  if (icon) r.text = icon->name;
  add(std::move(r));
}

void NullDisplay::fill(HWND window, const RECT& rect, COLORREF colour) {
  add({DrawRecord::Op::Fill, window, rect, "", colour});
}

void NullDisplay::text(HWND window, int x, int y, const std::string& text,
                       COLORREF fg, COLORREF bg) {
  // The text is not measured, so the rectangle is only a point: left equals right and top equals
  // bottom.
  RECT at{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
          static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
  add({DrawRecord::Op::Text, window, at, text, fg, bg});
}

void NullDisplay::frame(HWND window, const RECT& rect, COLORREF light,
                        COLORREF dark) {
  add({DrawRecord::Op::Frame, window, rect, "", light, dark});
}

// Built on the first call and shared by all callers, so the recording switch and the records carry
// over until someone resets them.
NullDisplay& null_display() {
  static NullDisplay display;
  return display;
}

}  // namespace w16
