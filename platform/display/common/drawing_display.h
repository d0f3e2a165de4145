// drawing_display.h: what every display that draws has in common, below the
// terminal and the window backends. It keeps the top-level windows that are
// shown (their layout, icon, caption and paint log), logs every paint and
// GDI call per window, replays a window's log when the screen is composed,
// composes the windows bottom to top, and pushes the result to the device
// through a PushThrottle.
//
// A backend derives from DrawingDisplay and turns that into cells or
// pixels: it keeps its own picture of each window in a Shown of its own
// (make_shown), sizes it when the window is placed, draws the logged calls
// on it (clear, draw), and draws the desktop, an icon and a window when the
// screen is composed. The device side (push, input_fd, read_input,
// restore) is added by the backend's display, so the drawing half can be
// driven by tests as USER drives it.
//
// Calls naming a window that is not shown do nothing. Everything runs on
// the program's thread.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/common/paint_log.h"
#include "platform/display/common/push_throttle.h"
#include "platform/user/display.h"

namespace w16 {

class DrawingDisplay : public Display {
 public:
  // A shown top-level window. A backend derives its own with its picture.
  struct Shown {
    virtual ~Shown() = default;
    HWND handle = 0;
    WindowLayout layout;
    bool iconic = false;
    const IconResource* icon = nullptr;  // the latest class icon
    std::string caption;                 // the latest painted caption
    int icon_slot = 0;  // among the iconic windows, bottom to top
    PaintLog log;       // since the picture was last drawn
  };

  // Something was drawn, shown or hidden since the screen was composed.
  bool dirty() const { return dirty_; }
  // Marks the screen changed as a whole (a redraw request).
  void touch() { dirty_ = true; }
  // The window with the focus, or a control of which does (0: none).
  HWND focus() const { return focus_; }

  RECT icon_rect(HWND window) override;
  void windows_changed(const std::vector<TopLevel>& bottom_to_top) override;
  void window_destroyed(HWND window) override;
  void focus_changed(HWND focus) override;
  void begin_paint(HWND window) override;
  void paint_window(HWND window, const WindowPaint& paint) override;
  void paint_control(HWND window, const ControlPaint& paint) override;
  // The screen changed: pushed unless the last push was very recent.
  void end_paint(HWND window) override;
  void paint_icon(HWND window, const IconResource* icon) override;
  void fill(HWND window, const RECT& rect, COLORREF colour) override;
  void text(HWND window, int x, int y, const std::string& text, COLORREF fg,
            COLORREF bg) override;
  void frame(HWND window, const RECT& rect, COLORREF light,
             COLORREF dark) override;
  // Pushes when the screen changed and a push is due (PushThrottle).
  void present(bool idle) override;
  int input_fd() override { return -1; }
  bool read_input(InputEvent* event) override { return false; }
  void restore() override {}

  // The left mouse button. A press on a control, a minimise box or an icon
  // holds it (a held push button shows pressed while the pointer stays on
  // it); the release completes a click only when it comes on what the press
  // held, as the period's buttons behave, and says where (*click). Anything
  // else, or a press that moved off before its release, clicks nothing.
  // mouse_down says whether the press holds a control (which USER gives the
  // focus at once); cancel_press drops a press held.
  bool mouse_down(POINT at);
  void mouse_move(POINT at);
  bool mouse_up(POINT at, POINT* click);
  void cancel_press();

 protected:
  // ---- What a backend implements -----------------------------------------
  // A new, empty record of the backend's own kind.
  virtual std::unique_ptr<Shown> make_shown() = 0;
  // `shown` has just taken `top`'s layout, iconic state and icon: the
  // backend sizes its picture (and takes what it needs of the template).
  virtual void placed(Shown& shown, const TopLevel& top) = 0;
  // Replaying a log: a paint began, so the picture starts as a blank face;
  // then each logged call in order.
  virtual void clear(Shown& shown) = 0;
  virtual void draw(Shown& shown, const PaintOp& op) = 0;
  // The screen rectangle of icon slot `slot` (0 at the bottom left).
  virtual RECT icon_slot_rect(int slot) const = 0;
  // Composing: the bare desktop, then bottom to top each window's icon (in
  // its slot) or its picture, whose log has just been drawn.
  virtual void compose_desktop() = 0;
  virtual void compose_icon(const Shown& shown, const RECT& slot) = 0;
  virtual void compose_window(Shown& shown) = 0;
  // Whether a frame round `rect` is drawn at all; *edge says whether it is
  // the client area's own edge. By default every frame is, none an edge.
  virtual bool frame_kept(const Shown& shown, const RECT& rect, bool* edge) {
    return true;
  }
  // Sends the composed screen (composed()) to the device; the display
  // without a device does nothing.
  virtual void push() {}
  // The screen rectangle that a press on the control at `control` (client
  // coordinates of `layout`) holds: by default the control's own.
  virtual RECT press_target(const WindowLayout& layout,
                            const RECT& control) const;
  // The held press began, came onto or went off its target, or ended (then
  // with `held` false and its target still known): whatever shows it pressed
  // is drawn again. By default the screen is marked changed.
  virtual void press_changed() { touch(); }

  // ---- What a backend uses -------------------------------------------------
  struct Press {
    bool held = false, inside = false;
    HWND window = 0;
    RECT target{};  // on the screen
  };
  // The press held, if any (`held`), and whether the pointer is on it.
  const Press& press() const { return press_; }
  Shown* find(HWND window);
  // The visible top-level windows, bottom to top.
  const std::vector<HWND>& order() const { return order_; }
  // Draws what the log of `shown` holds onto its picture.
  void rasterise(Shown& shown);
  // Composes the screen if anything changed since it was last composed.
  void compose_if_dirty();
  // Pushes now, whatever the throttle says (a redraw the user asked for).
  void push_now();

 private:
  // The log of `shown`, drawn first when it is full; the screen changes.
  PaintLog& log_of(Shown& shown);
  void compose();

  std::map<HWND, std::unique_ptr<Shown>> windows_;
  std::vector<HWND> order_;  // visible top-level windows, bottom to top
  HWND focus_ = 0;
  Press press_;
  bool dirty_ = true;
  PushThrottle throttle_;
};

}  // namespace w16
