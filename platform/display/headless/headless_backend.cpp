// headless_backend.cpp: USER's null display, telling stderr what it shows.
#include "platform/display/headless/headless_backend.h"

namespace w16 {

namespace {

// The windows whose texts are the message: a message box and the two
// notices. Every other window is the program's own business.
bool is_message(const std::string& template_name) {
  return template_name == "MESSAGEBOX" || template_name == "ERROR_BOX" ||
         template_name == "ERROR_BOX_OK";
}

}  // namespace

void HeadlessBackend::window_shown(const std::string& template_name,
                                   const std::string& caption,
                                   const std::vector<std::string>& statics) {
  if (!is_message(template_name)) return;
  // One line: the static texts joined, line breaks as spaces.
  std::string line;
  for (const std::string& text : statics) {
    if (text.empty()) continue;
    if (!line.empty()) line += ' ';
    line += text;
  }
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  std::fprintf(out_, "vururedu: %s\n", line.c_str());
  std::fflush(out_);
}

Display* open_headless_display(const DisplayEnvironment&, std::string* error) {
  static HeadlessBackend display(stderr);
  return &display;
}

bool headless_wanted(const DisplayEnvironment&) { return true; }

}  // namespace w16
