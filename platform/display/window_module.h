// window_module.h: the display table's window entry. The window display is
// a module of its own (vururedu-window.so, platform/display/window), looked
// for beside the program (a build tree) and then in the installed library
// directory, and loaded only when the window display is chosen or picked
// by default.
#pragma once

#include <string>

#include "platform/user/display.h"

namespace w16 {

// The default when no terminal is attached, a desktop is there and the
// module is installed (without it a run goes on headless, as in a build
// without the window display).
bool window_module_wanted(const DisplayEnvironment& env);

// Loads the module and opens its display. nullptr with *error, one line
// naming what to install, when the module or a library it needs is
// missing or the module is of another build; else what the display's own
// opening says.
Display* open_window_module(const DisplayEnvironment& env, std::string* error);

}  // namespace w16
