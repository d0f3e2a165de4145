// font.h: the bitmap fonts of the window display, read once through
// FreeType from the fonts of the X11 bitmap font packages and kept as
// Latin-1 glyph bitmaps; FreeType holds nothing after a font is loaded.
//
// The dialogs' "Helv" 8 point is Helvetica 8 point at 100 dpi (12 pixels
// high, an average width of 6: the size of the 8-point face on a VGA
// screen); the system font of the dialogs that name none, of captions and
// of message boxes is Helvetica Bold 10 point at 100 dpi (16 pixels high,
// as the VGA system font). Both come with Debian's xfonts-100dpi; the same
// bitmaps at 75 dpi (xfonts-75dpi, 10 and 14 point) are taken when the
// 100 dpi set is missing.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/window/pixmap.h"

namespace w16 {

class BitmapFont {
 public:
  // Loads the first bitmap size of the font file at `path` (PCF or BDF,
  // gzip-compressed or not). nullptr with *error set when it cannot.
  static std::unique_ptr<BitmapFont> load(const std::string& path,
                                          std::string* error);

  int height() const { return ascent_ + descent_; }
  // The average width of the letters: the widths of a-z and A-Z added,
  // divided by 26, plus one, halved, rounding down (the dialog manager's
  // own measure of a proportional font).
  int average_width() const { return average_; }
  // Width in pixels of UTF-8 `text` (characters beyond Latin-1 are drawn
  // as '?').
  int width(const std::string& text) const;
  // Draws `text` with the top of its line at y; returns the width drawn.
  int draw(Pixmap& on, int x, int y, const std::string& text,
           Pixel colour) const;
  // The same, for the first `count` bytes only.
  int draw(Pixmap& on, int x, int y, const std::string& text, std::size_t count,
           Pixel colour) const;

 private:
  struct Glyph {
    int advance = 0;
    int left = 0, top = 0;  // of the bitmap, from the pen and the baseline
    int width = 0, rows = 0;
    std::vector<std::uint8_t> bits;  // one byte a pixel, nonzero = ink
  };
  const Glyph& glyph(char32_t c) const;
  std::array<Glyph, 256> glyphs_;
  int ascent_ = 0, descent_ = 0, average_ = 0;
};

// The fonts that the display uses.
enum class FontFace : std::uint8_t { Dialog, System };
// The font file of `face` on this machine, or "" when none is installed.
std::string find_font_file(FontFace face);

// Code points of UTF-8 `text`; a byte that starts no valid sequence is
// taken as a Latin-1 character of its own.
std::u32string decode_utf8(const std::string& text);

}  // namespace w16
