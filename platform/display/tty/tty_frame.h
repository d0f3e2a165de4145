// tty_frame.h: the bytes that bring a terminal from the screen it shows to
// the next one, composed into one buffer so that a frame reaches the
// terminal in one write, between the marks of synchronised output.
//
// Only the cells that changed are sent (all of them after invalidate()),
// each run of them after one cursor move, the attributes only where they
// change. The terminal's own strings come from its description
// (TerminalStrings, filled by tty_terminfo); nothing here talks to a
// terminal, so tests can read what a frame would say.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/display/tty/tty_canvas.h"

namespace w16 {

// Synchronised output: a terminal that knows the mode shows what comes
// between the two at once, as one frame; the others ignore a private mode
// they do not know.
inline constexpr char kBeginFrame[] = "\033[?2026h";
inline constexpr char kEndFrame[] = "\033[?2026l";

// What a terminal's description says, as the strings to send. The
// parameterised ones are functions (a cursor move to row, column; a colour
// by palette index); an empty string or function is a capability the
// terminal lacks.
struct TerminalStrings {
  std::string enter;  // what the first frame opens with: the alternate
                      // screen, the cursor hidden, mouse reports on
  std::string sgr0, bold, reverse, dim;
  std::function<std::string(int row, int column)> move;
  std::function<std::string(int colour)> foreground, background;
  // The cursor wraps at once after the last column (auto margins without
  // the deferred wrap): the bottom-right cell is never written, or the
  // screen would scroll.
  bool wraps_at_once = false;
  int colours = 0;     // 0: draw without colours
  bool ascii = false;  // the locale has no UTF-8: other glyphs go as '?'
  // The colour each of the 16 palette indices is sent as (a terminal of
  // 256 colours has greys of its own between them); the identity if empty.
  std::vector<std::uint8_t> palette;
};

class FrameWriter {
 public:
  explicit FrameWriter(TerminalStrings strings)
      : strings_(std::move(strings)) {}

  // The next frame sends every cell (a new size, a redraw asked for, the
  // first frame).
  void invalidate() { full_ = true, pen_known_ = false; }
  // The terminal was given back meanwhile (a stop): the next frame opens
  // the screen again and sends every cell.
  void reopen() { full_ = true, entered_ = false, pen_known_ = false; }
  // The bytes that take the terminal from the last frame to `next`, marks
  // included; "" when nothing changed. The terminal is taken to show
  // `next` afterwards.
  std::string frame(const Canvas& next);
  const TerminalStrings& strings() const { return strings_; }

 private:
  void pen(std::string& out, const CellStyle& style);

  TerminalStrings strings_;
  Canvas shown_;
  bool full_ = true, entered_ = false;
  bool pen_known_ = false;
  CellStyle pen_{};
};

}  // namespace w16
