// script.h: the scripted input language (one event a line) and its parser.
#pragma once

#include <string>
#include <vector>

#include "platform/win16.h"

namespace w16 {

struct ScriptEvent {
  enum class Kind { Click, Key, Close, Minimize, Restore, Wait } kind;
  int line = 0;        // 1-based line of the script
  std::string source;  // the line as written, trimmed, for messages
  int number = 0;      // Click: control id; Wait: milliseconds
  WPARAM vk = 0;       // Key
  bool shift = false;  // Key: BackTab is Tab with Shift
  std::string name;    // Close, Minimize, Restore: the template name
};

// Parses a whole script. Blank lines and lines starting with '#' are
// skipped. On failure returns false and sets *error to
// "line N: <what>" naming the first bad line.
bool parse_script(const std::string& text, std::vector<ScriptEvent>* events,
                  std::string* error);

}  // namespace w16
