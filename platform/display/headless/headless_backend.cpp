// headless_backend.cpp: USER's null display, telling stderr what it shows.
#include "platform/display/headless/headless_backend.h"

#include "platform/host/clock.h"

namespace w16 {

// Only a notice's texts are the message; every other window is the
// program's own business.
void HeadlessBackend::window_shown(bool notice, const std::string& caption,
                                   const std::vector<std::string>& statics) {
  if (!notice) return;
  std::fputs(notice_line(statics).c_str(), out_);
  std::fflush(out_);
}

Display* open_headless_display(const DisplayEnvironment&, std::string* error) {
  static HeadlessBackend display(stderr);
  // Nobody waits for what it shows: a wait that only time can end takes no
  // time.
  use_leaping_clock(true);
  return &display;
}

bool headless_wanted(const DisplayEnvironment&) { return true; }

}  // namespace w16
