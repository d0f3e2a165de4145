// tty_display.h: the terminal display, drawn in frames on the controlling
// terminal.
//
// While it is up the display owns the terminal through descriptors of its
// own opened from /dev/tty, and descriptor 1 (and 2, when it is the
// terminal) points at a file in memory, so that nothing the program prints
// lands in the middle of the dialogs. restore() gives the terminal back
// (mouse reports off, the screen and modes as they were), then copies what
// was printed meanwhile to the real standard output and error, and then
// writes the text of every notice shown, one line each, to standard error.
// It runs on every end: the display's destruction, the process's end
// (main.cpp's exit sequence calls it, exit() included), SIGINT, SIGTERM,
// SIGHUP and SIGQUIT, and the signals of a crash (restored, then the signal
// is raised again with its default action; a signal that was ignored when
// the display opened, as under nohup, stays ignored). Ctrl-Z gives the
// terminal back while the program is stopped; it is drawn again whole when
// the program goes on.
//
// Nothing is written to the terminal before the first frame, and each
// frame goes in one write.
//
// Keys: Tab, Shift-Tab, Space, Enter, Escape, the arrows; F9 or Alt-M
// minimises the active dialog (a click on its minimise box); Ctrl-L draws
// the whole screen again; Alt and any other key is nothing. The mouse
// clicks controls, minimise boxes and icons: a press and a release on the
// same one (the press gives a control the focus). A terminal too small for
// its dialogs takes no key and no click.
#pragma once

#include <memory>
#include <string>

#include "platform/user/display.h"

namespace w16 {

// Opens the terminal display. Returns nullptr and sets *error (one line,
// no newline) when there is no terminal to open, or ncurses cannot drive it
// (an unknown TERM). Only one may be open at a time; the second attempt
// fails.
std::unique_ptr<Display> make_tty_display(const DisplayEnvironment& env,
                                          std::string* error);

// The process's terminal display, for the display table: it lives until the
// process ends (restore() in the exit sequence gives the terminal back
// before anything is destroyed). nullptr and *error as make_tty_display.
Display* open_tty_display(const DisplayEnvironment& env, std::string* error);
// The default when standard input and output are both terminals.
bool tty_wanted(const DisplayEnvironment& env);

}  // namespace w16
