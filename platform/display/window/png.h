// png.h: the window display's pictures as PNG files (8-bit RGB, deflated
// with zlib), and the reading back of such files for tests.
#pragma once

#include <string>

#include "platform/display/window/pixmap.h"

namespace w16 {

// The PNG bytes of `picture`.
std::string encode_png(const Pixmap& picture);
// Writes `picture` to `path` whole or not at all (a file beside it, then a
// rename), so a reader never meets half a picture. False with *error set
// when it cannot.
bool write_png(const std::string& path, const Pixmap& picture,
               std::string* error);
// Reads a PNG of 8-bit RGB or RGBA without interlacing (the alpha is
// dropped), any row filters. False with *error set on anything else.
bool read_png(const std::string& bytes, Pixmap* picture, std::string* error);

}  // namespace w16
