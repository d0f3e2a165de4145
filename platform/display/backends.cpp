// backends.cpp: the display table.
#include "platform/display/backends.h"

#include "platform/display/headless/headless_backend.h"
#include "platform/display/tty/tty_display.h"
#ifdef VURUREDU_WINDOW_DISPLAY
#include "platform/display/window_module.h"
#endif

namespace w16 {

// Holds the one backend table, built on the first call and never changed after, which the name
// lookup and the name list both walk in its order.
const std::vector<DisplayBackend>& display_backends() {
  static const std::vector<DisplayBackend> table = {
      {"tty", open_tty_display, tty_wanted},
#ifdef VURUREDU_WINDOW_DISPLAY
      {"window", open_window_module, window_module_wanted},
#endif
      {"headless", open_headless_display, headless_wanted},
  };
  return table;
}

const DisplayBackend* find_display_backend(const std::string& name) {
  for (const DisplayBackend& b : display_backends()) {
    // The match is exact, so "TTY" finds nothing; the pointer leads into the static table and is
    // not the caller's to free.
    if (name == b.name) return &b;
  }
  return nullptr;
}

std::string display_backend_names() {
  std::string names;
  for (const DisplayBackend& b : display_backends()) {
    // Empty only before the first name, so no bar leads or trails: "tty|headless" without the
    // window display.
    if (!names.empty()) names += '|';
    names += b.name;
  }
  return names;
}

}  // namespace w16
