// pixmap.cpp: the window display's pixel picture.
#include "platform/display/window/pixmap.h"

#include <algorithm>

namespace w16 {

Pixmap::Pixmap(int width, int height, Pixel fill) {
  resize(width, height, fill);
}

// Negative sizes become 0. The old contents are lost even if the size stays the same, and the clip
// is reset because its bounds belonged to the old size.
void Pixmap::resize(int width, int height, Pixel fill) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  px_.assign(static_cast<std::size_t>(width_) * height_, fill);
  reset_clip();
}

void Pixmap::set_clip(int left, int top, int right, int bottom) {
  cl_ = std::clamp(left, 0, width_);
  ct_ = std::clamp(top, 0, height_);
  // The lower limit is the edge just set, so a reversed rectangle gives an empty clip and not a
  // negative one; `cl_` has to be clamped first.
  cr_ = std::clamp(right, cl_, width_);
  cb_ = std::clamp(bottom, ct_, height_);
}

RECT Pixmap::clip() const {
  return {static_cast<std::int16_t>(cl_), static_cast<std::int16_t>(ct_),
          static_cast<std::int16_t>(cr_), static_cast<std::int16_t>(cb_)};
}

void Pixmap::fill(int left, int top, int right, int bottom, Pixel p) {
  left = std::max(left, cl_);
  top = std::max(top, ct_);
  right = std::min(right, cr_);
  bottom = std::min(bottom, cb_);
  for (int y = top; y < bottom; ++y)
    std::fill(px_.begin() + y * width_ + left, px_.begin() + y * width_ + right,
              p);
}

void Pixmap::edges(int left, int top, int right, int bottom, Pixel light,
                   Pixel dark, int width) {
  for (int i = 0; i < width; ++i) {
    int l = left + i, t = top + i, r = right - 1 - i, b = bottom - 1 - i;
    // Stops when the rings meet: a rectangle 3 pixels wide has room for two, the second a single
    // column.
    if (l > r || t > b) break;
    hline(l, r, t, light);     // top, short of the right edge
    vline(l, t, b, light);     // left, short of the bottom edge
    // Drawn after the light sides and over their full length, so the top-right and bottom-left
    // corners are dark.
    hline(l, r + 1, b, dark);  // bottom, whole
    vline(r, t, b + 1, dark);  // right, whole
  }
}

void Pixmap::dotted(int left, int top, int right, int bottom, Pixel p) {
  // Every other pixel of a checkerboard along the outline, as the focus
  // rectangle of the period is drawn.
  auto dot = [&](int x, int y) {
    // Counted from the rectangle's own corner, so the pattern moves with it and the top-left pixel
    // is always set. Corners visited twice get the same answer.
    if (((x - left) + (y - top)) % 2 == 0) put(x, y, p);
  };
  for (int x = left; x < right; ++x) dot(x, top), dot(x, bottom - 1);
  for (int y = top; y < bottom; ++y) dot(left, y), dot(right - 1, y);
}

void Pixmap::blit(const Pixmap& from, int x, int y) {
  // Only the target's clip counts; that of `from` is ignored.
  int x0 = std::max(x, cl_), x1 = std::min(x + from.width_, cr_);
  int y0 = std::max(y, ct_), y1 = std::min(y + from.height_, cb_);
  if (x0 >= x1) return;
  for (int row = y0; row < y1; ++row) {
    // Skips what the clip cut off: at x = -3 with the clip starting at 0, x0 - x = 3 and each row
    // is read from its fourth pixel.
    const Pixel* src = from.px_.data() + (row - y) * from.width_ + (x0 - x);
    std::copy(src, src + (x1 - x0), px_.begin() + row * width_ + x0);
  }
}

}  // namespace w16
