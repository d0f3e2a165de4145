// display.h: the seam between USER and the screen. USER lays windows out,
// paints them and takes hardware input through a Display; the null
// display (here) draws nothing and records, a terminal display draws cells.
//
// Coordinates. Everything USER hands a display or gets from it is in the
// display's own units: null display, dialog units (layout is the identity);
// terminal, character cells. Screen coordinates have (0,0) at the top left
// of the desktop; "client" coordinates are relative to a window's client
// area (inside its frame and caption).
//
// Lifetimes. A display outlives every window shown on it. USER names a
// window by its HWND; a handle is not reused while the display may still
// hold it (window_destroyed is the display's cue to forget it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/resource.h"
#include "platform/win16.h"

namespace w16 {

// Where a dialog and its controls land on the display.
struct WindowLayout {
  RECT window;  // screen coordinates, frame and caption included
  RECT client;  // screen coordinates of the client area
  // Screen rectangle of the minimise box; empty (left == right) when the
  // window shows none.
  RECT minimize_box;
  // One per template control, in template order, client coordinates.
  std::vector<RECT> controls;
  // The display left room for a frame one unit outside each control (the
  // 3-D look's control frames). False where it had none (a small
  // terminal): it then draws no control frames, and every text still
  // shows whole.
  bool control_frames = true;
};

// The system's stock icons, as a message box's style names them
// (MB_ICONHAND, MB_ICONQUESTION, MB_ICONEXCLAMATION, MB_ICONASTERISK). A
// display draws each in its own manner; the look to keep is the one of the
// system's icons: a stop sign (hand), a question mark, an exclamation mark,
// an "i" (asterisk), each bold on its own colour, beside the text.
enum class SystemIcon : std::uint8_t {
  None,
  Hand,
  Question,
  Exclamation,
  Asterisk
};

// What a control looks like at the moment it is painted: enough for a
// display to draw it in its own manner ("[X] C", "[  Ok  ]"...).
enum class ControlKind : std::uint8_t {
  StaticLeft,
  StaticCentre,
  StaticRight,
  PushButton,
  CheckBox,  // automatic or three-state alike; see `check`
  Icon,      // a static that shows `icon` (its text is empty)
};
struct ControlPaint {
  HWND control;
  ControlKind kind;
  RECT rect;  // client coordinates of its window
  std::string text;
  int check;  // 0 clear, 1 checked, 2 greyed (check boxes)
  bool enabled;
  bool focused;
  bool is_default;       // a default push button
  COLORREF text_colour;  // from the device context after WM_CTLCOLOR
  COLORREF back_colour;  // the control's background brush colour
  SystemIcon icon;       // Icon: which one; None for every other kind
};

// The window's frame, caption and face, painted before its controls.
struct WindowPaint {
  std::string caption;  // "" when the template has no caption
  bool has_caption;
  bool has_border;
  bool has_minimize_box;
  bool active;  // the window holds the focus (or a control of it does)
  COLORREF face;
};

// One hardware input event, already decoded by the display. Key goes to the
// window with the focus (dropped when its dialog is disabled); Click is hit
// against the topmost window under it (a control, the minimise box, an
// icon; dropped on a disabled window or the desktop); Resize makes USER lay
// every window out again and repaint it; Close asks the top-level window
// with the focus to close (WM_SYSCOMMAND SC_CLOSE, as Alt+F4 does; dropped
// when it is disabled). Minimize is the key that minimises (F9, Alt+M): it
// minimises the active window, or the nearest window owning it that has a
// minimise box, and restores that window when it is an icon already (dropped
// when it is disabled). EndSession: the host closed the desktop; Lost: the
// host's desktop is gone. Either ends the session (user.h, end_session).
// Press: the left button went down at `at` and is held (a display that
// sees presses apart from releases sends it before the Click): a push
// button or check box there takes the focus at once, as the period's
// buttons do, whether or not the release then makes a click.
struct InputEvent {
  enum class Kind : std::uint8_t {
    Key,
    Click,
    Press,
    Resize,
    Close,
    Minimize,
    EndSession,
    Lost
  } kind;
  WPARAM vk = 0;       // Key: VK_* code
  bool shift = false;  // Key: Shift held (Tab + shift = back tab)
  POINT at{0, 0};      // Click: screen position of a left press+release;
                       // Press: of the press
};

// What a display takes from the process's environment. main.cpp reads the
// variables once and hands this to the backend it opens; no display reads
// the environment itself (ncurses reads TERM on its own).
struct DisplayEnvironment {
  std::string term;             // $TERM, for messages about the terminal
  bool no_color = false;        // $NO_COLOR is set and not empty
  bool desktop = false;         // $DISPLAY or $WAYLAND_DISPLAY names a desktop
  std::string x_display;        // $DISPLAY, or ""
  std::string wayland_display;  // $WAYLAND_DISPLAY, or ""
  std::string screenshot;       // $W16_SCREENSHOT: the window's frames, or ""
  std::string temp_dir = "/tmp";  // $TMPDIR, else /tmp
};

// What a notice said, as one line for a terminal that outlives it:
// "vururedu: " and the texts of its statics joined by blanks, their line
// breaks as blanks too, with a newline.
inline std::string notice_line(const std::vector<std::string>& statics) {
  std::string line;
  for (const std::string& text : statics) {
    if (text.empty()) continue;
    if (!line.empty()) line += ' ';
    line += text;
  }
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  return "vururedu: " + line + "\n";
}

class Display {
 public:
  virtual ~Display() = default;

  // ---- Layout --------------------------------------------------------------
  // Lays out a dialog made from `tmpl`. `owner_client` is the owner's
  // client area on the screen (the template's position is relative to it),
  // nullptr for a window without owner (position relative to the desktop).
  // Must be pure: the same template and owner rectangle give the same
  // layout, so USER may call it again after the owner moves.
  virtual WindowLayout layout(const DialogTemplate& tmpl,
                              const RECT* owner_client) = 0;
  // Maps a rectangle in dialog units of `tmpl` to client coordinates
  // (MapDialogRect). Headless: the identity.
  virtual RECT map_dialog_rect(const DialogTemplate& tmpl,
                               const RECT& dialog_units) = 0;
  // Where the icon of an iconic top-level window is drawn (screen
  // coordinates); an empty rectangle when the display shows no icons.
  virtual RECT icon_rect(HWND window) = 0;

  // ---- Window notifications -------------------------------------------------
  // The top-level windows that are visible, bottom to top, with the iconic
  // ones among them. Called at least whenever the set, the order, a
  // layout, the class icon or the iconic state changes (and may come with
  // nothing changed).
  struct TopLevel {
    HWND window;
    WindowLayout layout;
    bool iconic;
    const IconResource* icon;  // the class icon, nullptr if none
    // The template the window was made from (its font, its frame and
    // caption styles), nullptr if unknown.
    const DialogTemplate* tmpl = nullptr;
  };
  virtual void windows_changed(const std::vector<TopLevel>& bottom_to_top) = 0;
  // A top-level window has come into view (once each time it does), with
  // whether its template is a notice (DialogTemplate::notice), its caption
  // and the texts of its static controls at that moment. A display that
  // nobody sees can pass a notice's texts on.
  virtual void window_shown(bool notice, const std::string& caption,
                            const std::vector<std::string>& statics) {}
  // The window is gone for good; drop whatever is kept for it.
  virtual void window_destroyed(HWND window) = 0;
  // The focus moved (0: nothing has it).
  virtual void focus_changed(HWND focus) = 0;

  // ---- Painting ------------------------------------------------------------
  // A paint of top-level `window` starts: the display clears what it held
  // for it; every later call until end_paint draws over it, in order.
  virtual void begin_paint(HWND window) = 0;
  virtual void paint_window(HWND window, const WindowPaint& paint) = 0;
  virtual void paint_control(HWND window, const ControlPaint& paint) = 0;
  virtual void end_paint(HWND window) = 0;
  // The icon of an iconic window is (re)drawn.
  virtual void paint_icon(HWND window, const IconResource* icon) = 0;
  // GDI primitives on top-level `window`, client coordinates. These may
  // come outside begin_paint/end_paint (the 3-D look draws after the
  // paint, from a posted message); they draw over what is there.
  virtual void fill(HWND window, const RECT& rect, COLORREF colour) = 0;
  virtual void text(HWND window, int x, int y, const std::string& text,
                    COLORREF fg, COLORREF bg) = 0;
  // A frame round `rect`: top and left edge `light`, bottom and right
  // `dark`.
  virtual void frame(HWND window, const RECT& rect, COLORREF light,
                     COLORREF dark) = 0;

  // Pushes the composed screen out. `idle`: the program is about to wait
  // for input, so push now; otherwise a display may skip pushes that
  // come sooner than ~30 ms after the last one.
  virtual void present(bool idle) = 0;

  // ---- Input ---------------------------------------------------------------
  // A descriptor that becomes readable when hardware input may be waiting,
  // or -1 when the display has no hardware input (the null display, the
  // headless one).
  virtual int input_fd() = 0;
  // Takes one decoded input event if one is waiting; never blocks.
  virtual bool read_input(InputEvent* event) = 0;

  // ---- Life cycle ----------------------------------------------------------
  // Gives the terminal back (idempotent; called at every exit path).
  virtual void restore() = 0;
};

}  // namespace w16
