// icon_image.h: the program's icon resource drawn as a square picture of
// any size, with its mask as the alpha channel, and such a picture as a PNG
// file: the icons of a desktop's icon theme, made from the resource itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/resource.h"

namespace desktop {

// 8-bit red, green, blue and alpha (0 transparent, 255 opaque).
struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba&) const = default;
};

// `icon` scaled to size x size pixels, rows top to bottom. Each picture
// pixel is the mean of the icon pixels it covers, weighted by how much of
// each it covers and by their alpha, so a whole multiple of the icon's size
// repeats every pixel and a smaller size blends neighbours. An icon that is
// not square keeps its proportions, centred on a transparent square.
std::vector<Rgba> draw_icon(const w16::IconResource& icon, int size);

// The PNG file (8-bit RGBA, deflated) of a width x height picture.
std::string encode_png(const std::vector<Rgba>& pixels, int width, int height);

}  // namespace desktop
