// headless_backend.h: the headless display as a backend of the table: what
// batch runs and scripts use. Nobody sees its windows.
#pragma once

#include <string>

#include "platform/user/display.h"

namespace w16 {

// The process's headless display. Never fails.
Display* open_headless_display(std::string* error);
// Always the last default: taken when no other backend wants the process.
bool headless_wanted();

}  // namespace w16
