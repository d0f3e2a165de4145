// headless_backend.h: the headless display as a backend of the table: what
// batch runs and scripts use. Nobody sees its windows, so it says on stderr
// what a person would have read: the text of every message box and notice.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/user/null_display.h"

namespace w16 {

// USER's null display, which also writes the texts of every notice (a
// message box, a dialog whose template is marked a notice) to `out`, one
// line each (`vururedu: TEXT`), when it is shown.
class HeadlessBackend : public NullDisplay {
 public:
  explicit HeadlessBackend(std::FILE* out) : out_(out) {}
  void window_shown(bool notice, const std::string& caption,
                    const std::vector<std::string>& statics) override;

 private:
  std::FILE* out_;
};

// The process's headless display, writing to stderr. Never fails.
Display* open_headless_display(const DisplayEnvironment& env,
                               std::string* error);
// Always the last default: taken when no other backend wants the process.
bool headless_wanted(const DisplayEnvironment& env);

}  // namespace w16
