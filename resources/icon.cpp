// icon.cpp: the icon "ICON2": a hard drive under a magnifier, 32x32 in 16
// colours.
#include "resources/icon.h"

#include <array>
#include <cstdint>

namespace {

// One hex digit per pixel (the palette of resource.h); '.' is the
// background: white, and transparent in the mask.
constexpr const char* kPicture[32] = {
    "................................", "................................",
    "................................", "..................00000.........",
    "................000000000.......", "...............000BBBEE000......",
    "...............00BBBEEEE00......", "..............00BBBEEEEEE00.....",
    "..............00BBEEEEEEE00.....", "..............00BEEEEEEEE00.....",
    "..............00EEEEEEEEE00.....", "..............00EEEEEEEEE00.....",
    "...............00EEEEEEE00......", "...............000EEEEE000......",
    "..FFFFFFFFFFFFFF00000000033.....", "..F7777777777777770000078333....",
    "..F77777777777777777777780333...", "..F77777777777777777777780.333..",
    "..F77777777777777777777780..333.", "..F77777777777777777777780...333",
    "..F77777777777777777777780....3.", "..F77000000000007777AA7780......",
    "..F77777777777777777777780......", "..F77777777777777777777780......",
    "..F77777777777777777777780......", "..F77777777777777777777780......",
    "..F88888888888888888888880......", "..F00000000000000000000000......",
    "................................", "................................",
    "................................", "................................",
};

// Digits map to 0-9 and capital letters to 10-15, so 'B' gives 11 and 'E' gives 14. Any other
// character, a lowercase letter included, falls through to 15.
constexpr std::uint8_t pixel(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
  // A '.' thus gets the same colour index as an 'F'; only the mask tells background from drawn
  // white.
  return 15;
}

// Stores the picture row by row, pixel (x, y) at y * 32 + x: the first '0' of row 4 stands at x =
// 16 and lands at 144. Rows must keep their 32 characters, as the loops never look at a string's
// length.
constexpr std::array<std::uint8_t, 32 * 32> decode() {
  std::array<std::uint8_t, 32 * 32> out{};
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) out[y * 32 + x] = pixel(kPicture[y][x]);
  return out;
}

// Uses the same indexing as decode, so one index serves both arrays: 1 marks a transparent pixel,
// 0 a drawn one.
constexpr std::array<std::uint8_t, 32 * 32> decode_mask() {
  std::array<std::uint8_t, 32 * 32> out{};
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) out[y * 32 + x] = kPicture[y][x] == '.';
  return out;
}

// Being constexpr, both arrays are filled at compile time and live as long as the program, so the
// pointers that icon2 takes from them stay valid.
constexpr std::array<std::uint8_t, 32 * 32> kPixels = decode();
constexpr std::array<std::uint8_t, 32 * 32> kMask = decode_mask();

}  // namespace

// A const object at namespace scope is private to its file by default; the extern declaration in
// icon.h is what lets templates.cpp link to this one.
const w16::IconResource icon2 = {"ICON2", 32, 32, kPixels.data(), kMask.data()};
