// tty_terminfo.cpp: terminfo through ncurses' low-level interface only:
// setupterm reads the description and writes nothing, so the terminal
// sees no byte before the display's first frame.
//
// term.h defines a macro for every capability name: it is included in
// this file only, and nothing here is named like one.
#include "platform/display/tty/tty_terminfo.h"

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

#include "platform/host/printable.h"

namespace w16 {

namespace {

std::string capability(const char* name) {
  char* s = tigetstr(const_cast<char*>(name));
  if (!s || s == reinterpret_cast<char*>(-1)) return "";
  return s;
}

TERMINAL* g_loaded = nullptr;

}  // namespace

bool load_terminal(int fd, const std::string& term, bool want_colours,
                   TerminalDescription* out, std::string* error) {
  std::string type = "'" + printable(term) + "'";
  const char* headless = "; use --display headless for a run without a screen";
  int status = 0;
  if (setupterm(nullptr, fd, &status) != OK) {
    *error = "cannot drive the terminal of type " + type + headless;
    return false;
  }
  g_loaded = cur_term;
  const std::string cup = capability("cup");
  if (cup.empty()) {
    *error =
        "the terminal of type " + type + " cannot place the cursor" + headless;
    unload_terminal();
    return false;
  }
  TerminalStrings& s = out->strings;
  s.sgr0 = capability("sgr0");
  s.bold = capability("bold");
  s.reverse = capability("rev");
  s.dim = capability("dim");
  s.move = [cup](int row, int column) {
    return std::string(tiparm(cup.c_str(), row, column));
  };
  const std::string setaf = capability("setaf"), setab = capability("setab");
  int colours = tigetnum(const_cast<char*>("colors"));
  s.colours = want_colours && colours >= 8 && !setaf.empty() && !setab.empty()
                  ? colours
                  : 0;
  if (s.colours > 0) {
    s.foreground = [setaf](int c) {
      return std::string(tiparm(setaf.c_str(), c));
    };
    s.background = [setab](int c) {
      return std::string(tiparm(setab.c_str(), c));
    };
  }
  s.wraps_at_once = tigetflag(const_cast<char*>("am")) > 0 &&
                    tigetflag(const_cast<char*>("xenl")) <= 0;
  out->enter_screen = capability("smcup") + capability("civis");
  out->leave_screen =
      capability("sgr0") + capability("cnorm") + capability("rmcup");
  return true;
}

void unload_terminal() {
  if (!g_loaded) return;
  del_curterm(g_loaded);
  g_loaded = nullptr;
}

}  // namespace w16
