// user.h: USER's own set-up and inspection calls, for platform/main.cpp,
// the display backends and tests. The program never includes this file.
//
// Everything here is process-wide state of the platform, like the emulated
// modules themselves.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/host/clock.h"
#include "platform/win16.h"

namespace w16 {

struct DialogTemplate;
struct ResourceDirectory;
class Display;

// ---- Resources (platform/user) ------------------------------------------------
// The module's resources: main.cpp registers the program's table; tests may
// register their own. The table must outlive its use.
void register_module_resources(const ResourceDirectory* resources);
const DialogTemplate* find_dialog_template(const char* name);

// ---- Display and input (platform/user, platform/display) ---------------------
// The display that USER draws on and takes hardware input from. nullptr
// selects the null display. Not owned.
void set_display(Display* display);
Display* display();
// Scripted input: one event a line (click ID, key NAME, close TEMPLATE,
// minimize TEMPLATE, restore TEMPLATE, wait MS, # comment). Returns false and
// sets *error ("line N: ...") for a script that does not parse.
bool set_input_script(const std::string& text, std::string* error);
// What happens when a message loop would wait forever (no timer pending and
// the next scripted event cannot be delivered, or the headless script is
// used up). The default prints `reason` on stderr and exits with status 2.
// A handler that returns is followed by that default; tests throw from it.
void set_stall_handler(std::function<void(const std::string& reason)> handler);
// The --log record: one line per top-level window shown and gone. Empty
// path: no log.
bool open_window_log(const std::string& path, std::string* error);
// Every log line written so far in this process, also without a log file.
const std::vector<std::string>& window_log();

// ---- The end of the session (platform/user) ---------------------------------------
// The host ends the session: its desktop window was closed (`status` 0) or
// lost (2). As when a session of the period ends, the program is not asked
// twice: every top-level window gets WM_CLOSE (top to bottom), and so does
// every dialog made after; timers fall due at once, hardware and scripted
// input are dropped, and a message loop that then has nothing left to do
// ends the process with `status`. So a run stops as its Cancel stops it,
// its notices go at once, and the program ends as it would on its own.
void end_session(int status);
// -1 while the session goes on, else the status that it ends with (the
// highest that end_session was given).
int session_end_status();

// ---- Inspection of the window tree (platform/user) ------------------------------
// The topmost live top-level window made from `template_name` ("MESSAGEBOX"
// for a message box), or 0.
HWND find_window(const char* template_name);
// The template name a top-level window was made from ("" if none).
std::string window_template(HWND window);
std::string window_text(HWND window);
// BM_GETCHECK of a check box, 0 otherwise.
int check_state(HWND window);
// The style (MB_* bits) of the latest MessageBox call, 0 before any.
UINT last_message_box_style();
// The dialog whose modal loop runs innermost (0 if none).
HWND active_modal_dialog();
// The top-level windows, bottom to top.
std::vector<HWND> top_level_windows();

// ---- Life cycle -------------------------------------------------------------------
// Destroys every window, empties the queue, kills every timer, forgets the
// script and the log: a fresh USER for the next test.
void reset_user();

}  // namespace w16

// ---- USER calls that the program does not make ----------------------------------
// USER provides them for its own use, the displays and tests; they are not
// part of the program's view of the platform (win16.h).
constexpr WORD LOWORD(DWORD v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) {
  return static_cast<LPARAM>(static_cast<DWORD>(lo) |
                             (static_cast<DWORD>(hi) << 16));
}
int GetDlgCtrlID(HWND control);
// Copies at most size-1 characters and a terminator; returns the count.
int GetDlgItemText(HWND dialog, int id, char* buffer, int size);
BOOL IsDialogMessage(HWND dialog, MSG* msg);
BOOL IsWindow(HWND window);
BOOL IsWindowVisible(HWND window);
BOOL IsWindowEnabled(HWND window);
BOOL EnableWindow(HWND window, BOOL enable);  // returns: was disabled
BOOL ShowWindow(HWND window, int command);    // returns: was visible
HWND SetFocus(HWND window);                   // returns the previous focus
HWND GetFocus();
HWND GetParent(HWND window);  // a control's dialog, a dialog's owner
void SetWindowText(HWND window, const char* text);
int GetWindowText(HWND window, char* buffer, int size);
void InvalidateRect(HWND window, const RECT* rect, BOOL erase);
void UpdateWindow(HWND window);
WORD GetClassWord(HWND window, int index);
// Blocks without using the CPU until a message arrives.
BOOL GetMessage(MSG* msg, HWND window, UINT first, UINT last);
BOOL TextOut(HDC dc, int x, int y, const char* text, int count);
