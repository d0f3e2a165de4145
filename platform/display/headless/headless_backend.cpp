// headless_backend.cpp: the headless backend is USER's own null display.
#include "platform/display/headless/headless_backend.h"

#include "platform/user/headless.h"

namespace w16 {

Display* open_headless_display(std::string* error) {
  return &headless_display();
}

bool headless_wanted() { return true; }

}  // namespace w16
