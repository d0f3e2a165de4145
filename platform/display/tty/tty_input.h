// tty_input.h: turns the bytes a terminal sends into key and mouse events.
//
// Keys: Tab, Shift-Tab (ESC [ Z), Enter (CR or LF), Space, Escape, the
// arrows (ESC [ A.. and ESC O A..), F9 (ESC [ 2 0 ~) and Alt-M (ESC m) to
// minimise, Ctrl-L to redraw. Alt and any other key (ESC and the key) is
// nothing: only a lone ESC is Escape. Mouse: the xterm SGR reports
// (ESC [ < b ; x ; y M, release ... m) and the older X10 reports
// (ESC [ M b x y) of the left button: its press, its moves while held and
// its release, each at its cell; what they make of a click is the
// screen's to say, which knows what lies under them. Anything else is
// dropped.
#pragma once

#include <cstddef>
#include <string>

#include "platform/win16.h"

namespace w16 {

struct TtyEvent {
  enum class Kind {
    Key,
    Press,    // the left button went down
    Move,     // the pointer moved with the left button held
    Release,  // the left button came up
    Minimize,
    Redraw
  } kind = Kind::Key;
  WPARAM vk = 0;       // Key
  bool shift = false;  // Key: Shift-Tab
  POINT at{0, 0};      // Press, Move, Release: screen cell, 0-based
};

class InputDecoder {
 public:
  void feed(const char* bytes, std::size_t count);
  // Takes the next complete event; false when the bytes so far make none.
  bool next(TtyEvent* event);
  // A lone ESC waits: it may begin a sequence. When no byte follows within
  // the escape delay, the caller calls flush_escape and the ESC is a key.
  bool escape_pending() const;
  void flush_escape();

 private:
  // Outcome of looking at the front of the buffer.
  enum class Parse { Event, Dropped, Incomplete };
  Parse parse(TtyEvent* event, std::size_t* used) const;
  // The front begins with ESC; with ESC [ and one more byte (a CSI).
  Parse parse_escape(TtyEvent* event, std::size_t* used) const;
  Parse parse_csi(TtyEvent* event, std::size_t* used) const;
  std::string buffer_;
  bool flushing_ = false;
  bool held_ = false;  // the left button is down
};

}  // namespace w16
