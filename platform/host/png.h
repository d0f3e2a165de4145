// png.h: the one PNG writer: pictures of 8-bit samples as PNG files, for the
// window display's screenshots and the desktop icons drawn at build time.
// Built where zlib is found (both of its users need it).
#pragma once

#include <cstdint>
#include <string>

namespace w16 {

// The PNG file of a width x height picture: `channels` samples a pixel (3:
// red, green, blue; 4: and alpha), rows top to bottom with no gap between
// them, stored without row filters and deflated at zlib's `level` (0-9).
// Empty when the sizes or channels are not good or zlib fails.
std::string encode_png_samples(const std::uint8_t* samples, int width,
                               int height, int channels, int level);

}  // namespace w16
