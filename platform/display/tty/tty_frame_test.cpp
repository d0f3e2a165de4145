// Tests of the frames sent to the terminal: what changed, in one buffer.
#include "platform/display/tty/tty_frame.h"

#include <gtest/gtest.h>

#include <string>

namespace w16 {
namespace {

// Readable stand-ins for the terminal's strings.
TerminalStrings strings(int colours) {
  TerminalStrings s;
  s.enter = "<enter>";
  s.sgr0 = "<0>";
  s.bold = "<b>";
  s.reverse = "<r>";
  s.dim = "<d>";
  s.move = [](int row, int column) {
    return "<@" + std::to_string(row) + "," + std::to_string(column) + ">";
  };
  s.foreground = [](int c) { return "<f" + std::to_string(c) + ">"; };
  s.background = [](int c) { return "<g" + std::to_string(c) + ">"; };
  s.colours = colours;
  return s;
}

// The frame must hold both marks: a failed expectation does not stop the function, and the substr
// calls need positions inside the string. An empty frame is therefore compared directly, not
// through here.
std::string inner(const std::string& frame) {
  std::string begin = kBeginFrame, end = kEndFrame;
  EXPECT_EQ(frame.rfind(begin, 0), 0u) << frame;
  EXPECT_EQ(frame.substr(frame.size() - end.size()), end) << frame;
  return frame.substr(begin.size(), frame.size() - begin.size() - end.size());
}

TEST(TtyFrameTest, TheFirstFrameOpensTheScreenAndLaterOnesSendOnlyChanges) {
  FrameWriter writer(strings(256));
  Canvas canvas(3, 2);
  canvas.text(0, 0, std::u32string(U"ab"), CellStyle{});
  // Row 1 gets its own cursor move but no pen, since its blank cells have the same default style
  // as the text above.
  EXPECT_EQ(inner(writer.frame(canvas)),
            "<enter><@0,0><0><f7><g0>ab <@1,0>   ");
  // Nothing changed: nothing to send, not even the marks.
  EXPECT_EQ(writer.frame(canvas), "");
  // One cell: one move, its pen, its glyph (UTF-8).
  CellStyle grey;
  grey.fg = 250;
  grey.bold = true;
  canvas.text(2, 1, std::u32string(U"▕"), grey);
  // Canvas coordinates are x, y while move takes row, column, so (2, 1) becomes row 1, column 2.
  // The new pen starts from sgr0, so the unchanged background is sent again.
  EXPECT_EQ(inner(writer.frame(canvas)), "<@1,2><0><b><f250><g0>\xE2\x96\x95");
  // After invalidate (a redraw, a resize) every cell again.
  writer.invalidate();
  // invalidate() leaves entered_ alone, so the opening string is not repeated. The last cell
  // follows its neighbours without a move; only the pen changes.
  EXPECT_EQ(inner(writer.frame(canvas)),
            "<@0,0><0><f7><g0>ab <@1,0>  <0><b><f250><g0>\xE2\x96\x95");
}

TEST(TtyFrameTest, PensAndGlyphsAsTheTerminalCanShowThem) {
  CellStyle bright;
  // 15 is 7 + 8 and 12 is 4 + 8, hence foreground 7 with bold and background 4 in the case of
  // eight colours.
  bright.fg = 15;
  bright.bg = 12;
  struct Case {
    const char* what;
    int colours;
    bool ascii, wraps_at_once;
    std::string sent;
  } cases[] = {
      {"sixteen colours as they are", 16, false, false,
       "<enter><@0,0><0><f15><g12>\xE2\x96\x80\xE2\x96\x80"},
      {"eight: a bright foreground is bold, the background its base", 8, false,
       false, "<enter><@0,0><0><b><f7><g4>\xE2\x96\x80\xE2\x96\x80"},
      {"none: reverse and bold alone tell cells apart", 0, false, false,
       "<enter><@0,0><0>\xE2\x96\x80\xE2\x96\x80"},
      {"no UTF-8: other glyphs as '?'", 16, true, false,
       "<enter><@0,0><0><f15><g12>??"},
      {"a terminal that would scroll: the last cell is left out", 16, false,
       true, "<enter><@0,0><0><f15><g12>\xE2\x96\x80"},
  };
  for (const Case& c : cases) {
    TerminalStrings s = strings(c.colours);
    s.ascii = c.ascii;
    s.wraps_at_once = c.wraps_at_once;
    FrameWriter writer(s);
    Canvas canvas(2, 1);
    // Two equal cells share one pen and fill the canvas, so the second is the bottom-right cell
    // that wraps_at_once leaves out.
    canvas.text(0, 0, std::u32string(U"▀▀"), bright);
    EXPECT_EQ(inner(writer.frame(canvas)), c.sent) << c.what;
  }
}

}  // namespace
}  // namespace w16
