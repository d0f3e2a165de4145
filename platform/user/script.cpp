// script.cpp: parser of the scripted input language.
#include "platform/user/script.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

#include "platform/host/printable.h"

namespace w16 {

namespace {

// Turns a script into a list of events, one line at a time. Each line is split into a verb, its
// one argument and a possible surplus word; the verb selects the event's kind and how the argument
// is read. The first bad line ends the parse through `fail`, which writes the message, and the
// events of the lines before it stay in the list.
struct KeyName {
  const char* name;
  WPARAM vk;
  bool shift;
};
// Names match exactly, including case. BackTab shares Tab's key code and differs only in the shift
// flag.
constexpr KeyName kKeys[] = {
    {"Enter", VK_RETURN, false}, {"Escape", VK_ESCAPE, false},
    {"Space", VK_SPACE, false},  {"Tab", VK_TAB, false},
    {"BackTab", VK_TAB, true},   {"Up", VK_UP, false},
    {"Down", VK_DOWN, false},    {"Left", VK_LEFT, false},
    {"Right", VK_RIGHT, false},
};

// A decimal number that fits comfortably in an int; nothing else.
bool parse_number(const std::string& word, int* out) {
  // Nine digits give at most 999999999, below the 32-bit int limit of 2147483647, so atoi cannot
  // overflow. Signs are refused too.
  if (word.empty() || word.size() > 9) return false;
  for (char c : word) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  *out = std::atoi(word.c_str());
  return true;
}

}  // namespace

bool parse_script(const std::string& text, std::vector<ScriptEvent>* events,
                  std::string* error) {
  std::istringstream in(text);
  std::string raw;
  int line = 0;
  events->clear();
  while (std::getline(in, raw)) {
    ++line;
    // getline strips only the newline, so the carriage return of a CRLF script is removed here.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::istringstream words(raw);
    std::string verb, arg, extra;
    // Extraction skips leading blanks, so an indented comment is skipped as well. Such lines have
    // already been counted, which keeps line numbers true to the script.
    if (!(words >> verb) || verb[0] == '#') continue;
    words >> arg;
    words >> extra;
    auto fail = [&](const std::string& what) {
      *error = "line " + std::to_string(line) + ": " + what;
      return false;
    };
    ScriptEvent e{};
    e.line = line;
    // Quoted by messages: made printable once, here.
    e.source = printable(verb + (arg.empty() ? "" : " " + arg));
    // Checked before the verb is known to be valid, so an unknown verb standing alone is reported
    // as a missing argument.
    if (arg.empty()) return fail(printable(verb) + ": missing argument");
    if (!extra.empty())
      return fail(e.source + ": unexpected '" + printable(extra) + "'");
    if (verb == "click" || verb == "wait") {
      e.kind =
          verb == "click" ? ScriptEvent::Kind::Click : ScriptEvent::Kind::Wait;
      if (!parse_number(arg, &e.number)) {
        return fail(verb + ": bad number '" + printable(arg) + "'");
      }
    } else if (verb == "key") {
      e.kind = ScriptEvent::Kind::Key;
      bool found = false;
      for (const KeyName& k : kKeys) {
        if (arg == k.name) {
          e.vk = k.vk;
          e.shift = k.shift;
          found = true;
        }
      }
      if (!found) return fail("key: unknown key '" + printable(arg) + "'");
    } else if (verb == "close" || verb == "minimize" || verb == "restore") {
      e.kind = verb == "close"      ? ScriptEvent::Kind::Close
               : verb == "minimize" ? ScriptEvent::Kind::Minimize
                                    : ScriptEvent::Kind::Restore;
      // The name is taken as it stands; the parser does not check that such a template exists.
      e.name = arg;
    } else {
      return fail("unknown event '" + printable(verb) + "'");
    }
    events->push_back(e);
  }
  return true;
}

}  // namespace w16
