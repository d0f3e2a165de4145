// display_module.h: the contract between the program and a display backend
// built as a shared module of its own, loaded (dlopen) only when that
// display is used: the window display, so that a terminal or headless run
// maps neither SDL2 nor FreeType.
//
// The module exports two C symbols: the entry, which opens its display for
// the rest of the process as a display table entry's `open` does, and the
// build token, which must equal the program's: it names the version and a
// digest of the headers whose types cross the boundary (the Display
// interface and what it passes), so a module of another build is refused
// with a message instead of being called.
#pragma once

#include <cstdlib>
#include <string>

namespace w16 {

class Display;
struct DisplayEnvironment;

// extern "C" Display* w16_display_module_open(const DisplayEnvironment& env,
//                                             std::string* error);
using DisplayModuleOpen = Display* (*)(const DisplayEnvironment& env,
                                       std::string* error);
inline constexpr char kDisplayModuleOpen[] = "w16_display_module_open";
// extern "C" const char w16_display_module_token[];
inline constexpr char kDisplayModuleToken[] = "w16_display_module_token";

}  // namespace w16
