// tty_frame.cpp: a frame's bytes, composed in one buffer.
#include "platform/display/tty/tty_frame.h"

namespace w16 {

// The attributes of a cell as the terminal is told them. With fewer than
// 16 colours a bright foreground is its base colour in bold, as the
// Linux console shows it, and a bright background its base colour.
void FrameWriter::pen(std::string& out, const CellStyle& style) {
  CellStyle want = style;
  int colours = strings_.colours;
  if (colours > 0 && colours < 16) {
    if (want.fg >= 8) want.bold = true;
    want.fg &= 7;
    want.bg &= 7;
  }
  if (colours <= 0) want.fg = 7, want.bg = 0;
  if (colours > 0 && strings_.palette.size() == 16) {
    if (want.fg < 16) want.fg = strings_.palette[want.fg];
    if (want.bg < 16) want.bg = strings_.palette[want.bg];
  }
  if (pen_known_ && want == pen_) return;
  out += strings_.sgr0;
  if (want.bold) out += strings_.bold;
  if (want.reverse) out += strings_.reverse;
  if (want.dim) out += strings_.dim;
  if (colours > 0) {
    if (strings_.foreground) out += strings_.foreground(want.fg);
    if (strings_.background) out += strings_.background(want.bg);
  }
  pen_ = want;
  pen_known_ = true;
}

std::string FrameWriter::frame(const Canvas& next) {
  const int width = next.width(), height = next.height();
  if (shown_.width() != width || shown_.height() != height) {
    shown_.resize(width, height);
    full_ = true;
  }
  std::string out;
  int row = -1, column = -1;  // where the cursor is; -1: not known
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Cell& cell = next.at(x, y);
      if (!full_ && cell == shown_.at(x, y)) continue;
      if (strings_.wraps_at_once && y == height - 1 && x == width - 1) break;
      if (out.empty()) {
        out = kBeginFrame;
        if (!entered_) out += strings_.enter;
        entered_ = true;
      }
      if (row != y || column != x) {
        if (strings_.move) out += strings_.move(y, x);
        row = y;
        column = x;
      }
      pen(out, cell.style);
      append_utf8(out,
                  strings_.ascii && cell.glyph >= 0x80 ? U'?' : cell.glyph);
      shown_.at(x, y) = cell;
      // Past the last column the cursor's place is the terminal's to say.
      if (++column >= width) row = column = -1;
    }
  }
  full_ = false;
  if (out.empty()) return out;
  return out + kEndFrame;
}

}  // namespace w16
