// tty_screen.h: the terminal display's picture of the desktop: every
// top-level window kept as its own canvas, composed bottom to top over the
// desktop, with the icons of minimised windows along the bottom row. The
// bookkeeping is the drawing displays' own (DrawingDisplay); this turns the
// logged paints into cells. It is a whole Display except for the terminal
// itself (push and input do nothing here), so tests can drive it as USER
// does and read the screen.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/display/common/drawing_display.h"
#include "platform/display/tty/tty_canvas.h"
#include "platform/display/tty/tty_window.h"

namespace w16 {

// Icons: a picture of kIconWidth x kIconHeight cells with the caption on the
// row beneath, in slots of kIconSlot cells from the bottom-left corner.
constexpr int kIconWidth = 8;
constexpr int kIconHeight = 4;
constexpr int kIconSlot = 22;

class TtyScreen : public DrawingDisplay {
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
    touch();
  }

  // The composed screen (composes first when anything changed).
  const Canvas& screen();
  // The size the terminal must have to show every window whole; 0 x 0 when
  // it has it. A window that does not fit is not drawn cut: the screen
  // names the size it needs instead.
  POINT size_needed() {
    screen();
    return needed_;
  }

  // A window shown is still to be painted (at its present size).
  bool awaits_paint();

  // Pushes wait for the moments when the program has drawn all it meant
  // to: when it waits for input (idle), and when a busy program looks for
  // input, which it does only with no posted message left (the 3-D look
  // is drawn by a posted message after each paint). The push after a
  // paint itself would show the window without its look.
  void present(bool idle) override {
    if (idle) DrawingDisplay::present(true);
  }

  WindowLayout layout(const DialogTemplate& tmpl,
                      const RECT* owner_client) override;
  // A press held is dropped when the windows change under it (another comes
  // up over it, or its window moves): its release must not click what
  // now lies there.
  void windows_changed(const std::vector<TopLevel>& bottom_to_top) override;
  void begin_paint(HWND window) override;
  RECT map_dialog_rect(const DialogTemplate& tmpl,
                       const RECT& dialog_units) override;

 protected:
  // A busy program looks for input: the screen goes out if a push is due
  // and no window shown waits for its first paint (which then follows
  // before the next look), so that each push is a whole change.
  void present_busy() {
    if (!awaits_paint()) DrawingDisplay::present(false);
  }

  // The window's cells, frame included, and which of them show a control's
  // text. `painted`: a paint began since the canvas was sized (pushes wait
  // for its end); until then the screen shows `before` (the picture of the
  // old size, or nothing for a new window), never a blank one.
  struct TtyShown : Shown {
    Canvas canvas, before;
    std::vector<bool> owned;
    // Which horizontal edges each cell holds, in which colours.
    struct EdgeCell {
      bool top = false, bottom = false;
      std::uint8_t top_fg = 0, bottom_fg = 0;
    };
    std::vector<EdgeCell> edges;
    bool painted = false;
    struct Button {
      RECT cells;  // on the canvas
      bool enabled;
    };
    std::vector<Button> buttons;  // its push buttons
    // Its frame as last painted, and the controls painted on it: the
    // caption is drawn active while the focus is on one of them.
    std::optional<WindowPaint> frame_paint;
    std::set<HWND> controls;
  };
  std::unique_ptr<Shown> make_shown() override;
  void placed(Shown& shown, const TopLevel& top) override;
  void clear(Shown& shown) override;
  void draw(Shown& shown, const PaintOp& op) override;
  RECT icon_slot_rect(int slot) const override;
  void compose_desktop() override;
  void compose_icon(const Shown& shown, const RECT& slot) override;
  void compose_window(Shown& shown) override;
  bool frame_kept(const Shown& shown, const RECT& rect, bool* edge) override;
  RECT press_target(const WindowLayout& l, const RECT& c) const override;

 private:
  CellStyle desktop_style() const;
  // Draws the push button held down by the mouse, pressed, onto the screen.
  void draw_pressed(const TtyShown& shown);
  void draw_frame_edges(TtyShown& shown, const PaintOp& op, const RECT& client);
  void raise_button(TtyShown& shown, const RECT& cells, const RECT& client);
  void draw_edges(TtyShown& shown, const RECT& r, const RECT& client,
                  std::uint8_t first, std::uint8_t second);
  void draw_size_notice();

  int width_, height_;
  TtyTheme theme_;
  Canvas screen_;
  POINT needed_{};  // of the last composition
};

}  // namespace w16
