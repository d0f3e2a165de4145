// tty_hook.cpp: the stand-in for the terminal display until one is linked.
// The terminal display's own file defines open_tty_display (a strong
// definition), which then replaces this one.
#include "platform/display/display.h"

namespace w16 {

__attribute__((weak)) Display* open_tty_display(std::string* error) {
  if (error) *error = "the terminal display is not built into this program";
  return nullptr;
}

}  // namespace w16
