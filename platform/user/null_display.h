// null_display.h: USER's null display. Layout is the identity in dialog units,
// nothing is drawn, and every paint and GDI call can be recorded for tests.
// USER paints on it whenever no other display is set.
#pragma once

#include <string>
#include <vector>

#include "platform/user/display.h"

namespace w16 {

// One recorded call of the null display.
struct DrawRecord {
  enum class Op : std::uint8_t {
    BeginPaint,
    PaintWindow,
    PaintControl,
    EndPaint,
    PaintIcon,
    Fill,
    Text,
    Frame,
  } op;
  HWND window;
  RECT rect{0, 0, 0, 0};  // Fill, Frame, PaintControl
  std::string text;       // Text, PaintControl, PaintWindow (caption)
  COLORREF colour = 0;    // Fill colour; Text fg; Frame light; control back
  COLORREF colour2 = 0;   // Text bg; Frame dark
  HWND control = 0;       // PaintControl
  SystemIcon icon = SystemIcon::None;          // PaintControl of an icon
  ControlKind kind = ControlKind::StaticLeft;  // PaintControl
  bool enabled = true;                         // PaintControl
  bool focused = false;                        // PaintControl
  bool is_default = false;                     // PaintControl
};

// The null display: layout is the identity in dialog units, nothing is
// drawn, and every paint and GDI call is appended to records() for tests.
class NullDisplay : public Display {
 public:
  WindowLayout layout(const DialogTemplate& tmpl,
                      const RECT* owner_client) override;
  RECT map_dialog_rect(const DialogTemplate& tmpl,
                       const RECT& dialog_units) override;
  RECT icon_rect(HWND window) override;
  void windows_changed(const std::vector<TopLevel>& bottom_to_top) override;
  void window_destroyed(HWND window) override;
  void focus_changed(HWND focus) override;
  void begin_paint(HWND window) override;
  void paint_window(HWND window, const WindowPaint& paint) override;
  void paint_control(HWND window, const ControlPaint& paint) override;
  void end_paint(HWND window) override;
  void paint_icon(HWND window, const IconResource* icon) override;
  void fill(HWND window, const RECT& rect, COLORREF colour) override;
  void text(HWND window, int x, int y, const std::string& text, COLORREF fg,
            COLORREF bg) override;
  void frame(HWND window, const RECT& rect, COLORREF light,
             COLORREF dark) override;
  void present(bool idle) override {}
  int input_fd() override { return -1; }
  bool read_input(InputEvent* event) override { return false; }
  void restore() override {}

  // Recording is off by default (a long batch run would grow it without
  // end); tests switch it on.
  void set_recording(bool on) { recording_ = on; }
  const std::vector<DrawRecord>& records() const { return records_; }
  void clear_records() { records_.clear(); }
  // The last windows_changed list and focus, for tests.
  const std::vector<TopLevel>& shown() const { return shown_; }
  HWND focus() const { return focus_; }

 private:
  void add(DrawRecord record);
  bool recording_ = false;
  std::vector<DrawRecord> records_;
  std::vector<TopLevel> shown_;
  HWND focus_ = 0;
};

// The process's null display (what set_display(nullptr) selects).
NullDisplay& null_display();

}  // namespace w16
