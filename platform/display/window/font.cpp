// font.cpp: bitmap fonts through FreeType.
#include "platform/display/window/font.h"

#include <ft2build.h>
#include <sys/stat.h>
#include FT_FREETYPE_H

namespace w16 {

namespace {

// Finds a bitmap font on the system, copies its first 256 characters out of FreeType, and measures
// and draws text with them. After load the font needs neither the file nor FreeType. Measuring and
// drawing share decode_utf8 and glyph(), so a text's measured width equals the distance its
// drawing moves the pen.
constexpr const char* kFontDir = "/usr/share/fonts/X11/";

// Candidates in order of preference, under kFontDir.
constexpr const char* kDialogFiles[] = {"100dpi/helvR08-ISO8859-1.pcf.gz",
                                        "75dpi/helvR10-ISO8859-1.pcf.gz"};
constexpr const char* kSystemFiles[] = {"100dpi/helvB10-ISO8859-1.pcf.gz",
                                        "75dpi/helvB14-ISO8859-1.pcf.gz"};

bool is_file(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// Accepts UTF-8 and single-byte text alike: a byte that starts no complete sequence stands for its
// own value. Thus C3 A9 gives 3 << 6 | 0x29 = E9, and a lone E9 gives E9 too.
std::u32string decode_utf8(const std::string& text) {
  std::u32string out;
  std::size_t i = 0;
  while (i < text.size()) {
    auto b = static_cast<unsigned char>(text[i]);
    std::size_t extra = b >= 0xF0 && b < 0xF5   ? 3
                        : b >= 0xE0 && b < 0xF0 ? 2
                        : b >= 0xC2 && b < 0xE0 ? 1
                                                : 0;
    char32_t c = b & (0x3F >> extra);
    bool ok = extra > 0 && i + extra < text.size();
    for (std::size_t k = 1; ok && k <= extra; ++k) {
      auto n = static_cast<unsigned char>(text[i + k]);
      ok = (n & 0xC0) == 0x80;
      c = (c << 6) | (n & 0x3F);
    }
    out.push_back(ok ? c : b);
    // After a failed sequence only its first byte is consumed, so the bytes behind it are tried
    // again on their own.
    i += ok ? 1 + extra : 1;
  }
  return out;
}

std::string find_font_file(FontFace face) {
  for (const char* name :
       face == FontFace::Dialog ? kDialogFiles : kSystemFiles) {
    std::string path = std::string(kFontDir) + name;
    if (is_file(path)) return path;
  }
  return "";
}

// The error pointer must not be null, since each failure writes through it. Failures also release
// what was opened so far, the face before its library.
std::unique_ptr<BitmapFont> BitmapFont::load(const std::string& path,
                                             std::string* error) {
  FT_Library library;
  if (FT_Init_FreeType(&library) != 0) {
    *error = "cannot start FreeType";
    return nullptr;
  }
  FT_Face face;
  if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
    FT_Done_FreeType(library);
    *error = "cannot read the font " + path;
    return nullptr;
  }
  // An outline font has no fixed sizes and is refused; otherwise the first size is taken.
  if (face->num_fixed_sizes < 1 || FT_Select_Size(face, 0) != 0) {
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    *error = "the font " + path + " has no bitmaps";
    return nullptr;
  }
  auto font = std::unique_ptr<BitmapFont>(new BitmapFont);
  // FreeType's metrics are in 64ths of a pixel, and the descender is negative below the baseline:
  // -192 becomes -3, stored as 3.
  font->ascent_ = static_cast<int>(face->size->metrics.ascender >> 6);
  font->descent_ = static_cast<int>(-(face->size->metrics.descender >> 6));
  for (char32_t c = 0; c < 256; ++c) {
    Glyph& g = font->glyphs_[c];
    if (FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_MONOCHROME) != 0)
      continue;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    g.advance = static_cast<int>(slot->advance.x >> 6);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(bm.width);
    g.rows = static_cast<int>(bm.rows);
    g.bits.assign(static_cast<std::size_t>(g.width) * g.rows, 0);
    for (int y = 0; y < g.rows; ++y) {
      const unsigned char* row = bm.buffer + y * bm.pitch;
      for (int x = 0; x < g.width; ++x) {
        // Monochrome rows pack eight pixels a byte, leftmost in the top bit: x = 10 is byte 1,
        // shifted right by 5. Other modes give a byte a pixel, inked from 128 up.
        bool ink = bm.pixel_mode == FT_PIXEL_MODE_MONO
                       ? (row[x >> 3] >> (7 - (x & 7))) & 1
                       : row[x] >= 128;
        g.bits[y * g.width + x] = ink ? 1 : 0;
      }
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  int sum = 0;
  for (char32_t c = 'a'; c <= 'z'; ++c)
    sum += font->glyphs_[c].advance + font->glyphs_[c - 'a' + 'A'].advance;
  // The sum over 26 is the mean width of a lower and upper case pair; adding one before halving
  // rounds up. A sum of 338 gives 13, then 7.
  font->average_ = (sum / 26 + 1) / 2;
  if (font->height() <= 0 || font->average_ <= 0) {
    *error = "the font " + path + " has no letters";
    return nullptr;
  }
  return font;
}

const BitmapFont::Glyph& BitmapFont::glyph(char32_t c) const {
  // A zero advance marks a character the font lacks, and '?' takes its place, as it does for codes
  // beyond the table.
  if (c >= 256 || (glyphs_[c].advance == 0 && c != 0)) return glyphs_['?'];
  return glyphs_[c];
}

int BitmapFont::width(const std::string& text) const {
  int w = 0;
  for (char32_t c : decode_utf8(text)) w += glyph(c).advance;
  return w;
}

int BitmapFont::draw(Pixmap& on, int x, int y, const std::string& text,
                     Pixel colour) const {
  return draw(on, x, y, text, text.size(), colour);
}

// y is the top of the line, not the baseline, and count is in bytes. A count that ends inside a
// sequence leaves its first bytes to be drawn as single characters.
int BitmapFont::draw(Pixmap& on, int x, int y, const std::string& text,
                     std::size_t count, Pixel colour) const {
  int pen = x;
  int baseline = y + ascent_;
  for (char32_t c : decode_utf8(text.substr(0, count))) {
    const Glyph& g = glyph(c);
    for (int row = 0; row < g.rows; ++row)
      for (int col = 0; col < g.width; ++col)
        if (g.bits[row * g.width + col])
          on.put(pen + g.left + col, baseline - g.top + row, colour);
    pen += g.advance;
  }
  return pen - x;
}

}  // namespace w16
