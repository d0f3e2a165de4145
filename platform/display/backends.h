// backends.h: the table of display backends. main.cpp picks one by the name
// that --display gives, or the first whose `wanted` says yes when none is
// given. A new backend is a folder beside tty/ and headless/, its line in
// cmake/layers.txt (and its library among those of platform/display there)
// and one line in backends.cpp. The usage, the errors, the bash completion
// and the tests take the names from this table.
#pragma once

#include <string>
#include <vector>

#include "platform/user/display.h"

namespace w16 {

struct DisplayBackend {
  const char* name;  // as --display names it
  // Opens the backend's display for the rest of the process (never
  // destroyed; restore() gives the device back at exit). On failure returns
  // nullptr and sets *error to one line naming the reason.
  Display* (*open)(const DisplayEnvironment& env, std::string* error);
  // Whether the backend is the right default for this process (the first
  // in table order that says yes is taken).
  bool (*wanted)(const DisplayEnvironment& env);
};

// Every backend built into this program, in order of preference as default.
const std::vector<DisplayBackend>& display_backends();

// The backend of that name, or nullptr.
const DisplayBackend* find_display_backend(const std::string& name);

// The names of the table, "a|b|c", for usage and messages.
std::string display_backend_names();

}  // namespace w16
