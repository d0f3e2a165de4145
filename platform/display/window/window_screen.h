// window_screen.h: the window display's picture of the desktop in pixels:
// every top-level window kept as its own picture, composed bottom to top
// over the desktop, the icons of minimised windows along the bottom. It is
// a whole Display except for the desktop window itself (present and input
// do nothing here), so tests can drive it as USER does and read the pixels.
//
// Dialog units map to pixels as the dialog manager of the period maps them:
// a horizontal unit is a quarter of the average character width of the
// dialog's font, a vertical unit an eighth of its height, each position and
// size rounded on its own (MulDiv). A dialog without owner is centred on
// the desktop; an owned one stands at its template position from the
// owner's client area; either is then moved onto the desktop as far as it
// fits.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/window/font.h"
#include "platform/display/window/look.h"
#include "platform/display/window/pixmap.h"
#include "platform/user/display.h"
#include "platform/user/paint_log.h"

namespace w16 {

struct WindowFonts {
  std::unique_ptr<BitmapFont> dialog;  // "Helv" 8 point
  std::unique_ptr<BitmapFont> system;  // captions, dialogs without a font
  // The font of a template: the system font when it names none.
  const BitmapFont& of(const DialogTemplate& tmpl) const;
};
// Loads both fonts from the installed packages; false with *error (naming
// the package to install) when one is missing or unreadable.
bool load_window_fonts(WindowFonts* fonts, std::string* error);

// Dialog units of a font to pixels.
struct DialogUnits {
  int base_x, base_y;  // average character width, height
  explicit DialogUnits(const BitmapFont& font)
      : base_x(font.average_width()), base_y(font.height()) {}
  int x(int units) const;
  int y(int units) const;
};

// The layout of a dialog on a `screen_width` x `screen_height` desktop.
WindowLayout pixel_layout(const DialogTemplate& tmpl, const RECT* owner_client,
                          int screen_width, int screen_height,
                          const BitmapFont& font);

class WindowScreen : public Display {
 public:
  // `fonts` must outlive the screen.
  WindowScreen(int width, int height, const WindowFonts& fonts);

  // A new desktop size; USER lays the windows out again when it hears of it.
  void resize(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }
  // The composed desktop (composes first when anything changed).
  const Pixmap& picture();
  bool dirty() const { return dirty_; }
  void touch() { dirty_ = true; }

  // The left mouse button. A press on a control, a minimise box or an icon
  // holds it (a held push button is drawn pushed in while the pointer is on
  // it); the release completes a click only when it comes on what the press
  // held, as the period's buttons behave. mouse_up returns true with the
  // click's position in *click then.
  void mouse_down(POINT at);
  // The screen position of the minimise box of the topmost window that
  // shows one and is not minimised (F9 and Alt+M click it); false if none.
  bool minimize_target(POINT* at) const;
  void mouse_move(POINT at);
  bool mouse_up(POINT at, POINT* click);

  WindowLayout layout(const DialogTemplate& tmpl,
                      const RECT* owner_client) override;
  RECT map_dialog_rect(const DialogTemplate& tmpl,
                       const RECT& dialog_units) override;
  RECT icon_rect(HWND window) override;
  void windows_changed(const std::vector<TopLevel>& bottom_to_top) override;
  void window_destroyed(HWND window) override;
  // The window that holds the focus, or a control of which does, is drawn
  // active (its caption and frame in the active colour).
  void focus_changed(HWND focus) override {
    focus_ = focus;
    dirty_ = true;
  }
  void begin_paint(HWND window) override;
  void paint_window(HWND window, const WindowPaint& paint) override;
  void paint_control(HWND window, const ControlPaint& paint) override;
  void end_paint(HWND window) override { dirty_ = true; }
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
  // Paints are logged and drawn when the desktop is composed.
  using Op = PaintOp;
  struct Shown {
    HWND handle = 0;
    WindowLayout layout;
    bool iconic = false;
    const IconResource* icon = nullptr;
    std::string caption;
    FrameStyle style;
    const BitmapFont* font = nullptr;
    Pixmap pixels;  // the window, frame included
    int icon_slot = 0;
    PaintLog log;  // since the pixels were last drawn
    std::map<HWND, ControlPaint> controls;  // the latest paint of each
  };
  struct Press {
    bool held = false;
    bool inside = false;
    HWND window = 0;
    RECT target{};  // screen coordinates
  };
  // The log of `shown`, drawn first when it is full; the screen changes.
  PaintLog& log_of(Shown& shown);
  void rasterise(Shown& shown);
  void draw_op(Shown& shown, const Op& op);
  void draw_control_of(Shown& shown, const ControlPaint& paint);
  void redraw_pressed();
  Shown* find(HWND window);
  void compose();

  int width_, height_;
  const WindowFonts& fonts_;
  std::map<HWND, Shown> windows_;
  std::vector<HWND> order_;
  Pixmap picture_;
  bool dirty_ = true;
  Press press_;
  HWND focus_ = 0;
};

}  // namespace w16
