// Tests of the PNG writing and reading and of screenshot file names.
#include "platform/display/window/png.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/display/window/window_display.h"

namespace w16 {
namespace {

// Opposite corners and an off-centre block have their own colours, so a shifted, mirrored or
// transposed picture would not compare equal.
TEST(PngTest, APictureComesBackPixelForPixel) {
  Pixmap p(7, 5, rgb(0, 128, 128));
  p.put(0, 0, rgb(255, 0, 0));
  p.put(6, 4, rgb(1, 2, 3));
  p.fill(2, 1, 5, 3, rgb(192, 192, 192));
  Pixmap back;
  std::string error;
  ASSERT_TRUE(read_png(encode_png(p), &back, &error)) << error;
  EXPECT_EQ(back.width(), 7);
  EXPECT_EQ(back.height(), 5);
  EXPECT_EQ(back.pixels(), p.pixels());

  // mkdtemp writes the chosen name over the X's, so this has to be an array that can be changed.
  char dir[] = "/tmp/vururedu-png-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string path = std::string(dir) + "/shot.png";
  ASSERT_TRUE(write_png(path, p, &error)) << error;
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  EXPECT_EQ(bytes.str(), encode_png(p));
  EXPECT_NE(access((path + ".part").c_str(), F_OK), 0);  // no file left beside
  // The file goes first, as rmdir removes only empty directories.
  unlink(path.c_str());
  rmdir(dir);
  // The directory no longer exists, so opening the temporary file must fail.
  EXPECT_FALSE(write_png(std::string(dir) + "/gone/shot.png", p, &error));
  EXPECT_NE(error.find("cannot write"), std::string::npos);
}

TEST(PngTest, WhatIsNotAnRgbPngIsRefused) {
  Pixmap p(2, 2);
  std::string png = encode_png(p);
  Pixmap back;
  std::string error;
  EXPECT_FALSE(read_png("GIF89a", &back, &error));
  // Half the file ends before its IDAT chunk does, so the reader gets no complete pixel data.
  std::string cut = png.substr(0, png.size() / 2);
  EXPECT_FALSE(read_png(cut, &back, &error));
  std::string grey = png;
  // Byte 25: 8 of signature, 8 of chunk length and type, then 9 into the header, past the two
  // sizes and the bit depth.
  grey[8 + 8 + 9] = 0;  // colour type 0 in IHDR
  EXPECT_FALSE(read_png(grey, &back, &error));
}

// A pattern without a number placeholder comes back unchanged, a lone % or %s is copied as text,
// and %03d pads 7 to 007.
TEST(ScreenshotNameTest, ANumberReplacesThePatternsPlaceholder) {
  struct Case {
    const char* pattern;
    int number;
    const char* name;
  } cases[] = {{"/tmp/shot.png", 7, "/tmp/shot.png"},
               {"/tmp/f-%d.png", 7, "/tmp/f-7.png"},
               {"/tmp/f-%03d.png", 7, "/tmp/f-007.png"},
               {"/tmp/100%.png", 7, "/tmp/100%.png"},
               {"/tmp/%s-%d.png", 12, "/tmp/%s-12.png"}};
  for (const Case& c : cases)
    EXPECT_EQ(screenshot_name(c.pattern, c.number), c.name) << c.pattern;
}

}  // namespace
}  // namespace w16
