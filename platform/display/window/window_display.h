// window_display.h: the window display: one desktop window through SDL2,
// drawn in software (so it runs under Xvfb as on any X11 or Wayland
// desktop), with the dialogs inside it in the period's look.
//
// SDL lives on a thread of its own, which blocks in SDL_WaitEvent, puts
// what the user does into a queue and wakes USER through input_fd (an
// eventfd), so USER's GetMessage sleeps in poll as with any other display
// and an idle program uses no CPU. Frames are composed on the program's
// thread and handed over whole; the SDL thread shows the latest one, also
// when the desktop window is uncovered while the program is busy.
//
// Keys: Tab, Shift-Tab, Space, Enter, Escape, the arrows; Alt+F4 closes the
// active dialog; F9 or Alt+M is the minimise key (USER minimises the active
// dialog or restores its icon). The left mouse button clicks controls,
// minimise boxes and icons (press and release on the same one).
//
// The host window: at least 640x480, resizable; the desktop is drawn in
// whole multiples of its pixels as far as the window holds 640x480 of them,
// and dialogs without owner stay centred. Closing it ends the session
// (USER's end_session, status 0); losing it otherwise (destroyed from
// outside, the X server gone: Xlib's error handlers and DestroyNotify say
// so) prints one line on stderr and ends the session with status 2.
//
// W16_SCREENSHOT=FILE.png (DisplayEnvironment::screenshot) writes the desktop's pixels to FILE.png after
// every frame composed while the program runs; a "%d" (or "%03d" and the
// like) in the name numbers the frames from 1 instead, one file each.
#pragma once

#include <memory>
#include <string>

#include "platform/user/display.h"

namespace w16 {

// Opens the window display. nullptr with *error (one line) when it cannot:
// no fonts, no desktop, or SDL fails. Only one may be open at a time.
std::unique_ptr<Display> make_window_display(const DisplayEnvironment& env,
                                             std::string* error);

// The process's window display, for main: it lives until the process
// ends (it is never destroyed), and restore() (in the exit sequence)
// closes the desktop window.
Display* open_window_display(const DisplayEnvironment& env, std::string* error);

// The file name of frame `number` under a W16_SCREENSHOT pattern: the
// pattern itself when it holds no "%d" (or "%0Nd"), else that replaced by
// the number.
std::string screenshot_name(const std::string& pattern, int number);

}  // namespace w16
