// icon_image.cpp: the icon drawn at a size, and the PNG encoding.
#include "desktop/icon_image.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

#include "platform/host/png.h"

namespace desktop {

// Turns a palette icon into a square RGBA picture and packs such a picture into a PNG. Scaling is
// area averaging in whole-number arithmetic: each picture pixel sums the icon pixels under it,
// weighted by overlap, and only the final division rounds. The encoder takes the drawn vector with
// matching dimensions.
std::vector<Rgba> draw_icon(const w16::IconResource& icon, int size) {
  std::vector<Rgba> out(static_cast<std::size_t>(size) * size);
  if (size <= 0 || icon.width <= 0 || icon.height <= 0) return out;
  // Exact arithmetic: positions are counted in units of 1 / (2 * size) of
  // an icon pixel, so a picture pixel spans 2 * side units (side = the
  // icon's longer side) and the centring offset is a whole number of units.
  const std::int64_t unit = 2 * static_cast<std::int64_t>(size);
  const std::int64_t side = std::max(icon.width, icon.height);
  const std::int64_t span = 2 * side;
  const std::int64_t left = (icon.width - side) * size;
  // Zero or negative. A 4x1 icon at size 4 has top -12 and span 8, so picture row 1 covers -4 to
  // 4, half of it on the icon's row 0 to 8.
  const std::int64_t top = (icon.height - side) * size;
  const auto overlap = [](std::int64_t a0, std::int64_t a1, std::int64_t b0,
                          std::int64_t b1) {
    // Without the clamp, two negative overlaps would multiply into a false positive cover.
    return std::max<std::int64_t>(0, std::min(a1, b1) - std::max(a0, b0));
  };
  const auto rounded = [](std::int64_t sum, std::int64_t weight) {
    return static_cast<std::uint8_t>((2 * sum + weight) / (2 * weight));
  };
  for (int py = 0; py < size; ++py) {
    const std::int64_t y0 = top + py * span, y1 = y0 + span;
    for (int px = 0; px < size; ++px) {
      const std::int64_t x0 = left + px * span, x1 = x0 + span;
      std::int64_t r = 0, g = 0, b = 0, a = 0;  // coverage-weighted sums
      for (int y = 0; y < icon.height; ++y) {
        const std::int64_t cover_y = overlap(y0, y1, y * unit, (y + 1) * unit);
        if (cover_y == 0) continue;
        for (int x = 0; x < icon.width; ++x) {
          const std::int64_t cover =
              cover_y * overlap(x0, x1, x * unit, (x + 1) * unit);
          const std::size_t at = static_cast<std::size_t>(y) * icon.width + x;
          // Masked pixels add to no sum, so their colour cannot tint the mean.
          if (cover == 0 || (icon.mask && icon.mask[at])) continue;
          const COLORREF c = w16::kIconPalette[icon.pixels[at] & 15];
          r += cover * (c & 0xFF);
          g += cover * ((c >> 8) & 0xFF);
          b += cover * ((c >> 16) & 0xFF);
          a += cover;
        }
      }
      // Stays transparent, and spares the divisions below a zero weight.
      if (a == 0) continue;
      Rgba& p = out[static_cast<std::size_t>(py) * size + px];
      p.r = rounded(r, a);
      p.g = rounded(g, a);
      p.b = rounded(b, a);
      // Divides by the pixel's full area, not the drawn part: three of four equal parts give
      // 191.25, stored as 191.
      p.a = rounded(255 * a, span * span);
    }
  }
  return out;
}

std::string encode_png(const std::vector<Rgba>& pixels, int width, int height) {
  // The encoder gets a bare pointer, so the count must match the dimensions.
  if (width <= 0 || height <= 0 ||
      pixels.size() != static_cast<std::size_t>(width) * height) {
    throw std::invalid_argument(
        "encode_png: the pixels do not fill the picture");
  }
  std::vector<std::uint8_t> samples;
  samples.reserve(pixels.size() * 4);
  for (const Rgba& p : pixels) {
    samples.insert(samples.end(), {p.r, p.g, p.b, p.a});
  }
  std::string png = w16::encode_png_samples(samples.data(), width, height, 4,
                                            Z_BEST_COMPRESSION);
  if (png.empty()) throw std::runtime_error("encode_png: zlib failed");
  return png;
}

}  // namespace desktop
