// tty_canvas.h: the composed screen of the terminal display, a grid of cells
// with colours, drawn without any terminal in sight (so tests can read it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win16.h"

namespace w16 {

// Colours are the standard 16-colour palette indices (0 black .. 15 white,
// as in platform/resource.h).
struct CellStyle {
  std::uint8_t fg = 7, bg = 0;
  bool reverse = false;  // the monochrome mark of focus
  bool dim = false;      // greyed state and disabled controls
  bool bold = false;
  bool operator==(const CellStyle&) const = default;
};

struct Cell {
  char32_t glyph = U' ';
  CellStyle style;
  bool operator==(const Cell&) const = default;
};

// Nearest palette index of an RGB colour (the GDI's COLORREF).
std::uint8_t palette_index(COLORREF colour);
// Decodes UTF-8 (invalid bytes become U+FFFD).
std::u32string utf8_to_u32(const std::string& text);
std::string u32_to_utf8(const std::u32string& text);
// Appends the UTF-8 bytes of one code point.
void append_utf8(std::string& out, char32_t c);

// A width x height grid. Every drawing call clips to the grid and to the
// current clip rectangle, so nothing drawn can land outside: a window larger
// than the screen is cut, never a fault.
class Canvas {
 public:
  Canvas(int width = 0, int height = 0);
  void resize(int width, int height);  // clears
  int width() const { return width_; }
  int height() const { return height_; }

  // Later calls draw only inside `clip` (screen cells; right/bottom
  // exclusive), intersected with the grid. reset_clip lifts it.
  void set_clip(const RECT& clip);
  void reset_clip();

  void fill(const RECT& rect, char32_t glyph, CellStyle style);
  // Writes `text` from (x, y) on one row; returns the cells written (even
  // those clipped away).
  int text(int x, int y, const std::u32string& text, CellStyle style);
  int text(int x, int y, const std::string& utf8, CellStyle style);
  // Box lines on the border cells of `rect` (at least 2x2): top and left in
  // `light`, bottom and right in `dark`; double lines when `double_line`.
  void frame(const RECT& rect, CellStyle light, CellStyle dark,
             bool double_line);

  const Cell& at(int x, int y) const { return cells_[y * width_ + x]; }
  Cell& at(int x, int y) { return cells_[y * width_ + x]; }
  // Row texts of a rectangle (for tests and text captures).
  std::vector<std::string> rows(const RECT& rect) const;

 private:
  bool inside(int x, int y) const;
  int width_ = 0, height_ = 0;
  RECT clip_{};
  std::vector<Cell> cells_;
};

}  // namespace w16
