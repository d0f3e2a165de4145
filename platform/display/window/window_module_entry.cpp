// window_module_entry.cpp: the exported side of the window display's
// module (platform/display/common/display_module.h). Everything else in the
// module is hidden.
#include "platform/display/common/display_module.h"
#include "platform/display/common/display_module_token.h"
#include "platform/display/window/window_display.h"

extern "C" {

__attribute__((
    visibility("default"))) extern const char w16_display_module_token[] =
    VURUREDU_DISPLAY_MODULE_BUILD;

__attribute__((visibility("default"))) w16::Display* w16_display_module_open(
    const w16::DisplayEnvironment& env, std::string* error) {
  return w16::open_window_display(env, error);
}

}  // extern "C"
