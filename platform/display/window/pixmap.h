// pixmap.h: a picture of 0xRRGGBB pixels that the window display draws on,
// with a clip rectangle that every drawing call keeps to, so nothing drawn
// lands outside the picture.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win16.h"

namespace w16 {

// 0xRRGGBB, the order of a PNG row and of SDL's RGB888 surfaces.
using Pixel = std::uint32_t;
constexpr Pixel pixel_of(COLORREF c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
constexpr Pixel rgb(int r, int g, int b) {
  return static_cast<Pixel>((r << 16) | (g << 8) | b);
}

class Pixmap {
 public:
  Pixmap(int width = 0, int height = 0, Pixel fill = 0);
  void resize(int width, int height, Pixel fill = 0);  // clears
  int width() const { return width_; }
  int height() const { return height_; }

  // Later calls draw only inside `clip` (right and bottom exclusive),
  // intersected with the picture; reset_clip lifts it.
  void set_clip(int left, int top, int right, int bottom);
  void set_clip(const RECT& r) { set_clip(r.left, r.top, r.right, r.bottom); }
  void reset_clip() { set_clip(0, 0, width_, height_); }
  // The current clip, so a caller can narrow it and put it back.
  RECT clip() const;

  void put(int x, int y, Pixel p) {
    if (x >= cl_ && x < cr_ && y >= ct_ && y < cb_) px_[y * width_ + x] = p;
  }
  void fill(int left, int top, int right, int bottom, Pixel p);
  void fill(const RECT& r, Pixel p) {
    fill(r.left, r.top, r.right, r.bottom, p);
  }
  void hline(int x0, int x1, int y, Pixel p) { fill(x0, y, x1, y + 1, p); }
  void vline(int x, int y0, int y1, Pixel p) { fill(x, y0, x + 1, y1, p); }
  // The edges of [left,right) x [top,bottom): top and left `light`,
  // bottom and right `dark`, `width` pixels deep.
  void edges(int left, int top, int right, int bottom, Pixel light, Pixel dark,
             int width = 1);
  // A rectangle outline of every other pixel (the focus rectangle).
  void dotted(int left, int top, int right, int bottom, Pixel p);
  // Copies `from` with its top-left corner at (x, y).
  void blit(const Pixmap& from, int x, int y);

  Pixel at(int x, int y) const { return px_[y * width_ + x]; }
  const std::vector<Pixel>& pixels() const { return px_; }

 private:
  int width_ = 0, height_ = 0;
  int cl_ = 0, ct_ = 0, cr_ = 0, cb_ = 0;
  std::vector<Pixel> px_;
};

}  // namespace w16
