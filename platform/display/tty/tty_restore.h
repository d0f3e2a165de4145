// tty_restore.h: giving the terminal back however the program ends: the
// terminal display's normal end, exit() and the signals that end a process
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT, and those of a crash). Also what the
// program printed while the dialogs were up: descriptor 1 (and 2, when it is
// the terminal) points at a file in memory meanwhile, printed afterwards.
//
// Process-wide: one terminal at a time. The signal path uses only calls that
// are safe in a signal handler.
#pragma once

#include <string>

namespace w16::tty_restore {

// Saves the modes of the terminal `tty_fd` (kept open by the caller until
// disarm), to be put back by a signal handler. Call it before anything
// changes them.
void save_modes(int tty_fd);

// Takes charge of the terminal whose modes were saved: keeps `reset`, the
// bytes that undo the display (mouse reports off, attributes, cursor, the
// normal screen); points
// descriptors 1 and 2 at files in memory; installs the signal handlers. A
// signal that is ignored now (nohup) stays ignored. A handler writes `reset`,
// puts the modes back, prints the caught output, then raises the signal
// again with its default action. The files are in memory; only where the
// kernel has none are they made in `temp_dir`.
void arm(const std::string& reset, const std::string& temp_dir);

// The normal end's first step: the signal handlers go back to what they
// were. Returns false when a signal has given the terminal back already, or
// when nothing is armed: then there is nothing more to do.
bool disarm();

// The normal end's last step, after the terminal's modes are back:
// descriptors 1 and 2 go back to what they were, and what they caught is
// printed to them.
void give_back_output();

}  // namespace w16::tty_restore
