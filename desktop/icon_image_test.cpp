// The icon drawn at the sizes of the icon theme, and its PNG file.
#include "desktop/icon_image.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/resource.h"

namespace {

using desktop::Rgba;

Rgba palette(int index) {
  const COLORREF c = w16::kIconPalette[index];
  return {static_cast<std::uint8_t>(c & 0xFF),
          static_cast<std::uint8_t>((c >> 8) & 0xFF),
          static_cast<std::uint8_t>((c >> 16) & 0xFF), 255};
}

const w16::IconResource& program_icon() { return *module_resources.icons[0]; }

TEST(IconImageTest, AtItsOwnSizeEveryPixelIsItsColourAndTheMaskIsTransparent) {
  const w16::IconResource& icon = program_icon();
  ASSERT_NE(icon.mask, nullptr);
  std::vector<Rgba> picture = desktop::draw_icon(icon, icon.width);
  int transparent = 0, opaque = 0;
  for (int i = 0; i < icon.width * icon.height; ++i) {
    if (icon.mask[i]) {
      EXPECT_EQ(picture[i].a, 0) << "pixel " << i;
      ++transparent;
    } else {
      EXPECT_EQ(picture[i], palette(icon.pixels[i])) << "pixel " << i;
      ++opaque;
    }
  }
  // The drawing stands on a background that shows through, and the
  // drive's white highlight (the same colour as the background) stays.
  EXPECT_GT(transparent, 0);
  EXPECT_GT(opaque, 0);
  bool white_drawn = false;
  for (int i = 0; i < icon.width * icon.height; ++i)
    if (!icon.mask[i] && icon.pixels[i] == 15) white_drawn = true;
  EXPECT_TRUE(white_drawn);
}

TEST(IconImageTest, WholeMultiplesRepeatEveryPixel) {
  const w16::IconResource& icon = program_icon();
  const std::vector<Rgba> one = desktop::draw_icon(icon, icon.width);
  for (int factor : {2, 4, 8}) {
    const int size = icon.width * factor;
    const std::vector<Rgba> big = desktop::draw_icon(icon, size);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        ASSERT_EQ(big[y * size + x],
                  one[(y / factor) * icon.width + x / factor])
            << factor << "x at " << x << "," << y;
  }
}

TEST(IconImageTest, SmallerSizesBlendColourAndCoverage) {
  // Black, white / red, and a transparent pixel: drawn as one pixel, the
  // colour is the mean of the three drawn ones and three quarters cover it.
  const std::uint8_t pixels[] = {0, 15, 9, 4};
  const std::uint8_t mask[] = {0, 0, 0, 1};
  const w16::IconResource icon{"T", 2, 2, pixels, mask};
  const std::vector<Rgba> one = desktop::draw_icon(icon, 1);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0], (Rgba{170, 85, 85, 191}));

  // Without a mask every pixel is drawn.
  const w16::IconResource opaque{"T", 2, 2, pixels};
  EXPECT_EQ(desktop::draw_icon(opaque, 1)[0].a, 255);

  // A size between whole multiples (3 for 2) shares the middle pixel.
  const std::uint8_t bw[] = {0, 15, 0, 15};
  const w16::IconResource stripes{"T", 2, 2, bw};
  const std::vector<Rgba> three = desktop::draw_icon(stripes, 3);
  EXPECT_EQ(three[0], palette(0));
  EXPECT_EQ(three[1], (Rgba{128, 128, 128, 255}));
  EXPECT_EQ(three[2], palette(15));
}

TEST(IconImageTest, AnIconThatIsNotSquareIsCentredOnATransparentSquare) {
  const std::uint8_t pixels[] = {12, 12, 12, 12};
  const w16::IconResource wide{"T", 4, 1, pixels};
  const std::vector<Rgba> square = desktop::draw_icon(wide, 4);
  // The one row lands between rows 1 and 2, half on each.
  const Rgba half_blue{0, 0, 255, 128};
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(square[0 * 4 + x].a, 0);
    EXPECT_EQ(square[1 * 4 + x], half_blue);
    EXPECT_EQ(square[2 * 4 + x], half_blue);
    EXPECT_EQ(square[3 * 4 + x].a, 0);
  }
}

std::uint32_t be32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i)
    v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}

TEST(IconImageTest, PngHoldsThePixelsAsRgbaRows) {
  const std::vector<Rgba> pixels = {{1, 2, 3, 4},    {5, 6, 7, 8},
                                    {9, 10, 11, 12}, {13, 14, 15, 16},
                                    {0, 0, 0, 0},    {255, 255, 255, 255}};
  const std::string png = desktop::encode_png(pixels, 3, 2);
  ASSERT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n"));
  // IHDR: 3 x 2, 8 bits, colour type 6 (RGBA), no interlacing.
  ASSERT_EQ(be32(png, 8), 13u);
  ASSERT_EQ(png.substr(12, 4), "IHDR");
  EXPECT_EQ(be32(png, 16), 3u);
  EXPECT_EQ(be32(png, 20), 2u);
  EXPECT_EQ(png.substr(24, 5), std::string("\x08\x06\x00\x00\x00", 5));
  // Every chunk's CRC is right, and the data is one IDAT before IEND.
  std::string idat;
  std::vector<std::string> types;
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length = be32(png, at);
    ASSERT_LE(at + 12 + length, png.size());
    const std::string body = png.substr(at + 4, 4 + length);
    EXPECT_EQ(be32(png, at + 8 + length),
              crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                    static_cast<uInt>(body.size())));
    types.push_back(body.substr(0, 4));
    if (types.back() == "IDAT") idat += body.substr(4);
    at += 12 + length;
  }
  EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  std::string raw(2 * (1 + 3 * 4), '\0');
  uLongf raw_size = raw.size();
  ASSERT_EQ(
      uncompress(reinterpret_cast<Bytef*>(raw.data()), &raw_size,
                 reinterpret_cast<const Bytef*>(idat.data()), idat.size()),
      Z_OK);
  ASSERT_EQ(raw_size, raw.size());
  for (int y = 0; y < 2; ++y) {
    EXPECT_EQ(raw[y * 13], 0) << "row " << y << " filter";
    for (int x = 0; x < 3; ++x) {
      const Rgba& p = pixels[y * 3 + x];
      const char* at = raw.data() + y * 13 + 1 + 4 * x;
      EXPECT_EQ(Rgba(static_cast<std::uint8_t>(at[0]),
                     static_cast<std::uint8_t>(at[1]),
                     static_cast<std::uint8_t>(at[2]),
                     static_cast<std::uint8_t>(at[3])),
                p);
    }
  }
}

}  // namespace
