// tty_screen.h: the terminal display's picture of the desktop: every
// top-level window kept as its own canvas, composed bottom to top over the
// desktop, with the icons of minimised windows along the bottom row. It is a
// whole Display except for the terminal itself (present and input do
// nothing here), so tests can drive it as USER does and read the screen.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/user/display.h"
#include "platform/user/paint_log.h"
#include "platform/display/tty/tty_canvas.h"
#include "platform/display/tty/tty_window.h"

namespace w16 {

// Icons: a picture of kIconWidth x kIconHeight cells with the caption on the
// row beneath, in slots of kIconSlot cells from the bottom-left corner.
constexpr int kIconWidth = 8;
constexpr int kIconHeight = 4;
constexpr int kIconSlot = 22;

class TtyScreen : public Display {
 public:
  TtyScreen(int width, int height, TtyTheme theme);

  // A new terminal size: the desktop is recomposed at once; USER lays the
  // windows out again when it hears of the resize.
  void resize(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }
  const TtyTheme& theme() const { return theme_; }
  // Windows painted from now on use `theme`.
  void set_theme(const TtyTheme& theme) {
    theme_ = theme;
    dirty_ = true;
  }

  // The composed screen (composes first when anything changed).
  const Canvas& screen();
  // Something was drawn since the last screen().
  bool dirty() const { return dirty_; }
  // Marks the screen changed as a whole (a redraw request).
  void touch() { dirty_ = true; }
  // The screen position of the minimise box of the topmost window that
  // shows one and is not minimised; false when there is none.
  bool minimize_target(POINT* at) const;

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

 private:
  // A paint is logged, not drawn: the cells are worked out only when the
  // screen is composed (at most every ~30 ms while busy).
  using Op = PaintOp;
  struct Shown {
    WindowLayout layout;
    bool iconic = false;
    const IconResource* icon = nullptr;
    std::string caption;
    Canvas canvas;            // the window's cells, frame included
    std::vector<bool> owned;  // cells of a control's text
    int icon_slot = 0;
    PaintLog log;  // since the canvas was last drawn
  };
  // The log of `shown`, drawn first when it is full; the screen changes.
  PaintLog& log_of(Shown& shown);
  // Draws the recorded operations of `shown` onto its canvas.
  void rasterise(Shown& shown);
  void draw_op(Shown& shown, const Op& op);
  Shown* find(HWND window);
  // Client coordinates of `window` to its canvas; false if unknown.
  bool client_origin(const Shown& shown, POINT* origin) const;
  void compose();

  int width_, height_;
  TtyTheme theme_;
  std::map<HWND, Shown> windows_;
  std::vector<HWND> order_;  // visible top-level windows, bottom to top
  Canvas screen_;
  bool dirty_ = true;
};

}  // namespace w16
