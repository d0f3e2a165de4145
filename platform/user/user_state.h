// user_state.h: USER's process-wide state, shared by the files of
// platform/user. Nothing outside platform/user includes it.
//
// Window records are never freed while USER lives (a destroyed window keeps
// its record, marked dead), so a pointer taken before a call that may
// destroy the window stays safe to test with `alive`.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/resource.h"
#include "platform/user/control_style.h"
#include "platform/user/display.h"
#include "platform/user/null_display.h"
#include "platform/user/script.h"
#include "platform/win16.h"

namespace w16::user {

struct Window {
  HWND handle = 0;
  bool alive = false;
  bool top_level = false;  // a dialog; otherwise a control
  const DialogTemplate* tmpl = nullptr;
  std::string template_name;
  DLGPROC proc = nullptr;
  HWND owner = 0;              // dialogs: the owner; controls: the dialog
  std::vector<HWND> controls;  // dialogs: in template order
  int id = 0;                  // controls
  ControlClass kind = ControlClass::Static;
  DWORD style = 0;
  std::string text;
  int check = 0;
  bool visible = false;
  bool enabled = true;
  bool iconic = false;
  // Hidden because a window that owns it was minimised while it was
  // visible; shown again when that window is restored.
  bool hidden_by_owner = false;
  // Top-level: the window that had the focus when this one was minimised.
  HWND focus_at_minimize = 0;
  bool invalid = false;
  std::uint64_t painted_us = 0;  // coarse clock at its last WM_PAINT; 0: none
  bool modal = false;
  bool ended = false;
  INT16 result = 0;
  bool logged = false;  // a "show" line is out and no "hide" yet
  HWND last_focus = 0;  // the control that held the focus last
  WORD class_icon = 0;
  WindowLayout layout{};
  RECT rect{0, 0, 0, 0};  // controls: client coordinates in the dialog
};

// Shift held with a key: a bit of WM_KEYDOWN's long parameter that this
// platform uses in place of a key-state table (Tab + Shift = back tab).
constexpr LPARAM kKeyShift = 0x00010000;

// A static of this style shows the system icon that its text names
// ("EXCLAMATION", ...) in place of the text: MessageBox's icon.
constexpr DWORD kStaticIcon = kStaticIconType;  // SS_ICON
SystemIcon system_icon_named(const std::string& name);

struct Timer {
  HWND window;
  UINT id;
  UINT interval;
  std::uint64_t due;
  TIMERPROC proc;
};

struct State {
  std::vector<std::unique_ptr<Window>> windows;  // index = handle
  std::vector<HWND> z_order;                     // top-level, bottom to top
  std::deque<MSG> posted;
  std::deque<MSG> hardware;  // decoded display input, oldest first
  std::vector<Timer> timers;
  std::vector<HWND> modal_stack;
  HWND focus = 0;

  const ResourceDirectory* resources = nullptr;
  Display* display = nullptr;  // nullptr: the null display

  std::uint64_t last_hw_poll_us = 0;  // coarse real clock

  // The session's end status once the host has ended it (end_session).
  int session_end = -1;

  std::vector<ScriptEvent> script;
  std::size_t script_next = 0;
  bool have_script = false;
  std::uint64_t script_wait_until = 0;  // a `wait` in progress
  // GDI: brushes by handle (stock brushes first), device contexts by
  // handle (the window they draw on, 0 when free) and their colours.
  std::vector<COLORREF> brushes;
  std::vector<HBRUSH> free_brushes;  // deleted, to be handed out again
  struct Dc {
    HWND window = 0;
    COLORREF text = 0, back = 0;
  };
  std::vector<Dc> dcs;
};

State& state();
Display& screen();

// Windows.
Window* get(HWND handle);  // live windows only
Window* get_any(HWND handle);
Window* new_window();
Window* top_of(HWND window);  // the dialog of a control, or itself
void destroy_window(Window* w);
void invalidate(HWND window);
void notify_windows_changed();
void set_focus_to(HWND window);
bool is_descendant(HWND window, HWND top);
// Visible, and not hidden with a minimised owner (a window created while
// its owner is iconic is shown).
bool is_shown(const Window* w);
// The icon of the window's class (SetClassWord), or nullptr for none.
const IconResource* class_icon_of(const Window* w);
void log_show(Window* w);
void log_hide(Window* w);
void minimize(Window* w);
void restore(Window* w);
// Lays every top-level window out again (the screen changed size).
void relayout_all();

// Dialogs.
Window* create_dialog(const DialogTemplate& tmpl, HWND owner, DLGPROC proc,
                      LPARAM param, bool modal);
INT16 modal_loop(HWND dialog);
LRESULT default_dialog_proc(Window* w, UINT message, WPARAM wparam,
                            LPARAM lparam);
LRESULT control_proc(Window* w, UINT message, WPARAM wparam, LPARAM lparam);
void click_control(Window* control);
bool dialog_keyboard(Window* dialog, const MSG& msg);

// Painting.
void default_paint(Window* w);
void paint_iconic(Window* w);
COLORREF brush_colour(HBRUSH brush);

// Input (scripted and hardware).
bool next_input(MSG* msg, bool remove);
// Turns a display event into a message (false: dropped, e.g. a click on a
// disabled window).
bool decode_hardware(const InputEvent& event, MSG* msg);
// Reason why the next scripted event cannot be delivered ("" when it can or
// when there is none).
std::string script_block_reason();
std::uint64_t input_wake_time();  // next script `wait` deadline, or 0

// Messages.
LRESULT send(Window* w, UINT message, WPARAM wparam, LPARAM lparam);
void poll_hardware(bool force);
[[noreturn]] void stall(const std::string& reason);
// The window that waits for input, as the log shows it
// (`TEMPLATE "caption": "text"...`), or "" when none is shown.
std::string waiting_window();

// Clock.
std::uint64_t clock_now();

}  // namespace w16::user
