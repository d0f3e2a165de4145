// window_screen.h: the window display's picture of the desktop in pixels:
// every top-level window kept as its own picture, composed bottom to top
// over the desktop, the icons of minimised windows along the bottom. The
// bookkeeping is the drawing displays' own (DrawingDisplay); this turns the
// logged paints into pixels. It is a whole Display except for the desktop
// window itself (push and input do nothing here), so tests can drive it as
// USER does and read the pixels.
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

#include "platform/display/common/drawing_display.h"
#include "platform/display/window/font.h"
#include "platform/display/window/look.h"
#include "platform/display/window/pixmap.h"
#include "platform/user/display.h"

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

// Room for the counts of a dialog: a static that shows a number is widened
// to hold kNumberDigits digits, the controls right of it on its rows move
// over, a control of the other rows that stood in the middle keeps to the
// middle, and the dialog widens by *widening pixels. Per control, in
// template order: pixels it moves right, or (negative) pixels a number
// field grows by.
std::vector<int> number_room(const DialogTemplate& tmpl, const BitmapFont& font,
                             int* widening);

// How far in from the desktop's edge a window is moved that would cross it.
constexpr int kDesktopMargin = 8;

// The layout of a dialog on a `screen_width` x `screen_height` desktop (a
// window that would cross the desktop's edge is moved in to stand
// kDesktopMargin clear of it, or as far as the desktop has room).
WindowLayout pixel_layout(const DialogTemplate& tmpl, const RECT* owner_client,
                          int screen_width, int screen_height,
                          const BitmapFont& font);

class WindowScreen : public DrawingDisplay {
 public:
  // `fonts` must outlive the screen.
  WindowScreen(int width, int height, const WindowFonts& fonts);

  // A new desktop size; USER lays the windows out again when it hears of it.
  void resize(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }
  // The composed desktop (composes first when anything changed).
  const Pixmap& picture();

  // What the host window shows of the desktop: the caption of the active
  // window (the one that holds the focus, or a control of which does; ""
  // when none does or it has no caption), and the class icon of the
  // bottom-most window that has one (nullptr: none yet).
  std::string active_caption();
  const IconResource* class_icon();

  WindowLayout layout(const DialogTemplate& tmpl,
                      const RECT* owner_client) override;
  RECT map_dialog_rect(const DialogTemplate& tmpl,
                       const RECT& dialog_units) override;

 protected:
  // The window's pixels, frame included, and what it is drawn with. The
  // window that holds the focus, or a control of which does, is drawn
  // active (its caption and frame in the active colour).
  struct WindowShown : Shown {
    // The picture holds a whole paint: until then the window is not drawn
    // at all (never an empty face first).
    bool painted = false;
    FrameStyle style;
    const BitmapFont* font = nullptr;
    Pixmap pixels;
    std::map<HWND, ControlPaint> controls;  // the latest paint of each
  };
  std::unique_ptr<Shown> make_shown() override;
  void placed(Shown& shown, const TopLevel& top) override;
  void clear(Shown& shown) override;
  void draw(Shown& shown, const PaintOp& op) override;
  RECT icon_slot_rect(int slot) const override;
  void compose_desktop() override;
  void compose_icon(const Shown& shown, const RECT& slot) override;
  void compose_window(Shown& shown) override;

 private:
  void draw_control_of(WindowShown& shown, const ControlPaint& paint);
  bool active(const WindowShown& shown) const {
    return focus() == shown.handle || shown.controls.count(focus()) > 0;
  }
  // A held push button drawn again, pushed in or out.
  void press_changed() override;
  WindowShown* find_shown(HWND window) {
    return static_cast<WindowShown*>(find(window));
  }

  int width_, height_;
  const WindowFonts& fonts_;
  Pixmap picture_;
};

}  // namespace w16
