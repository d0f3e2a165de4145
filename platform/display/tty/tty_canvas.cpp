// tty_canvas.cpp: the cell grid of the terminal display.
#include "platform/display/tty/tty_canvas.h"

#include <algorithm>

namespace w16 {

namespace {

// Holds the text and colour conversions of the cell grid and the grid's drawing calls. Text is
// decoded from UTF-8 to code points before it is placed, one code point to a cell, and encoded
// again when rows are read back. Resizing sets the grid and lifts the clip; the drawing calls then
// rely on a clip that lies within the grid, because cell access itself checks no bounds.
struct Rgb {
  int r, g, b;
};
constexpr Rgb kPalette[16] = {
    {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
    {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
    {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

}  // namespace

// Picks the smallest squared RGB distance, with red in the lowest byte of the colour. Only a
// strictly smaller distance replaces the best, so a tie keeps the lower index: grey 160,160,160 is
// 3072 from both entry 7 and entry 8 and gives 7.
std::uint8_t palette_index(COLORREF colour) {
  int r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  int best = 0;
  long best_distance = -1;
  for (int i = 0; i < 16; ++i) {
    long dr = r - kPalette[i].r, dg = g - kPalette[i].g, db = b - kPalette[i].b;
    long distance = dr * dr + dg * dg + db * db;
    if (best_distance < 0 || distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return static_cast<std::uint8_t>(best);
}

std::u32string utf8_to_u32(const std::string& text) {
  std::u32string out;
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned char c = text[i];
    int extra = c < 0x80             ? 0
                : (c & 0xE0) == 0xC0 ? 1
                : (c & 0xF0) == 0xE0 ? 2
                : (c & 0xF8) == 0xF0 ? 3
                                     : -1;
    // The shifted mask strips the length bits of the lead byte: for E2, extra is 2 and the mask
    // 0x0F leaves 2, and 94 80 then extend it to U+2500.
    char32_t code = extra <= 0 ? c : (c & (0x3F >> extra));
    // A sequence cut off by the end of the text fails here, before any byte past the end is read.
    bool good = extra >= 0 && i + extra < text.size();
    for (int k = 1; good && k <= extra; ++k) {
      unsigned char next = text[i + k];
      if ((next & 0xC0) != 0x80) good = false;
      code = (code << 6) | (next & 0x3F);
    }
    if (!good) {
      out.push_back(U'\uFFFD');
      // Only one byte is skipped, so the bytes after a bad lead are decoded afresh: E2 41 gives
      // U+FFFD and then 'A'.
      ++i;
      continue;
    }
    out.push_back(code);
    i += extra + 1;
  }
  return out;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string u32_to_utf8(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) append_utf8(out, c);
  return out;
}

Canvas::Canvas(int width, int height) { resize(width, height); }

void Canvas::resize(int width, int height) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  // Widened before multiplying, so the cell count is not computed in int.
  cells_.assign(static_cast<std::size_t>(width_) * height_, Cell{});
  reset_clip();
}

// Clamping to the grid lets inside() and fill() test the clip alone. A clip wholly off the grid
// ends up empty, and nothing is drawn.
void Canvas::set_clip(const RECT& clip) {
  clip_.left = std::max<int>(0, clip.left);
  clip_.top = std::max<int>(0, clip.top);
  clip_.right = std::min<int>(width_, clip.right);
  clip_.bottom = std::min<int>(height_, clip.bottom);
}

void Canvas::reset_clip() {
  clip_ = RECT{0, 0, static_cast<std::int16_t>(width_),
               static_cast<std::int16_t>(height_)};
}

bool Canvas::inside(int x, int y) const {
  return x >= clip_.left && x < clip_.right && y >= clip_.top &&
         y < clip_.bottom;
}

void Canvas::fill(const RECT& rect, char32_t glyph, CellStyle style) {
  for (int y = std::max<int>(rect.top, clip_.top);
       y < std::min<int>(rect.bottom, clip_.bottom); ++y)
    for (int x = std::max<int>(rect.left, clip_.left);
         x < std::min<int>(rect.right, clip_.right); ++x)
      at(x, y) = Cell{glyph, style};
}

// Each cell is tested separately, so text may start left of the clip: "abc" at x = -1 under a full
// clip shows "bc" and still returns 3.
int Canvas::text(int x, int y, const std::u32string& text, CellStyle style) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    int cx = x + static_cast<int>(i);
    if (inside(cx, y)) at(cx, y) = Cell{text[i], style};
  }
  return static_cast<int>(text.size());
}

int Canvas::text(int x, int y, const std::string& utf8, CellStyle style) {
  return text(x, y, utf8_to_u32(utf8), style);
}

void Canvas::frame(const RECT& r, CellStyle light, CellStyle dark,
                   bool double_line) {
  if (r.right - r.left < 2 || r.bottom - r.top < 2) return;
  char32_t h = double_line ? U'═' : U'─', v = double_line ? U'║' : U'│';
  char32_t tl = double_line ? U'╔' : U'┌', tr = double_line ? U'╗' : U'┐';
  char32_t bl = double_line ? U'╚' : U'└', br = double_line ? U'╝' : U'┘';
  auto put = [&](int x, int y, char32_t g, CellStyle s) {
    if (inside(x, y)) at(x, y) = Cell{g, s};
  };
  // Right and bottom are exclusive: with left 2 and right 6 the last column is 5, and the
  // horizontal run covers 3 and 4, leaving the corners to the end.
  int right = r.right - 1, bottom = r.bottom - 1;
  for (int x = r.left + 1; x < right; ++x) {
    put(x, r.top, h, light);
    put(x, bottom, h, dark);
  }
  for (int y = r.top + 1; y < bottom; ++y) {
    put(r.left, y, v, light);
    put(right, y, v, dark);
  }
  put(r.left, r.top, tl, light);
  put(right, r.top, tr, light);
  put(r.left, bottom, bl, light);
  put(right, bottom, br, dark);
}

// Bounded by the grid and not by the clip, so a narrow clip hides nothing here.
std::vector<std::string> Canvas::rows(const RECT& rect) const {
  std::vector<std::string> out;
  for (int y = std::max<int>(0, rect.top);
       y < std::min<int>(height_, rect.bottom); ++y) {
    std::u32string row;
    for (int x = std::max<int>(0, rect.left);
         x < std::min<int>(width_, rect.right); ++x)
      row.push_back(at(x, y).glyph);
    out.push_back(u32_to_utf8(row));
  }
  return out;
}

}  // namespace w16
