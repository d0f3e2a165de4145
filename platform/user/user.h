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
// selects the headless display. Not owned.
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
