// tty_terminfo.h: the terminal's description (terminfo, as $TERM names
// it), read without letting anything write to the terminal: the strings a
// frame is made of, and those that give the terminal back.
#pragma once

#include <string>

#include "platform/display/tty/tty_frame.h"

namespace w16 {

struct TerminalDescription {
  TerminalStrings strings;   // `enter` left empty: the display adds its own
  std::string enter_screen;  // alternate screen and cursor hidden
  std::string leave_screen;  // attributes off, cursor shown, normal screen
};

// Reads the description of the terminal on `fd`. False, with *error (one
// line, naming `term` and the way to run without a screen), for a type
// that is unknown or that cannot place the cursor. Only one may be loaded
// at a time; unload_terminal frees it.
bool load_terminal(int fd, const std::string& term, bool want_colours,
                   TerminalDescription* out, std::string* error);
void unload_terminal();

}  // namespace w16
