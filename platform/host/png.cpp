// png.cpp: PNG files written with zlib.
#include "platform/host/png.h"

#include <zlib.h>

namespace w16 {

namespace {

// Appends the most significant byte first, the order PNG requires whatever the host's own:
// 0x01020304 goes out as 01 02 03 04.
void put32(std::string* out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out->push_back(static_cast<char>((v >> shift) & 0xFF));
}

void chunk(std::string* out, const char* type, const std::string& data) {
  // The length counts the data alone, while the checksum below covers type and data together,
  // hence the joined body. An empty chunk such as IEND still gets a checksum over its type.
  put32(out, static_cast<std::uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  out->append(body);
  put32(out, static_cast<std::uint32_t>(
                 crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                       static_cast<uInt>(body.size()))));
}

}  // namespace

std::string encode_png_samples(const std::uint8_t* samples, int width,
                               int height, int channels, int level) {
  if (width <= 0 || height <= 0 || (channels != 3 && channels != 4)) return "";
  const std::size_t stride = static_cast<std::size_t>(width) * channels;
  std::string raw;
  // Each row takes one filter byte before its samples: 10 x 2 pixels of 3 channels make 2 * (1 +
  // 30) = 62 bytes.
  raw.reserve(static_cast<std::size_t>(height) * (1 + stride));
  for (int y = 0; y < height; ++y) {
    // No filter: the flat colours of dialogs and icons deflate well as they
    // are.
    raw.push_back(0);
    raw.append(reinterpret_cast<const char*>(samples) + y * stride, stride);
  }
  // The worst case for this input, so the output buffer cannot be too small. compress2 takes size
  // as the room available and overwrites it with the bytes used, to which packed is then cut.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                reinterpret_cast<const Bytef*>(raw.data()),
                static_cast<uLong>(raw.size()), level) != Z_OK) {
    return "";
  }
  packed.resize(size);

  std::string header;
  put32(&header, static_cast<std::uint32_t>(width));
  put32(&header, static_cast<std::uint32_t>(height));
  // 8 bits a sample, RGB (2) or RGBA (6), deflate, no filter, no interlace.
  header += static_cast<char>(8);
  header += static_cast<char>(channels == 3 ? 2 : 6);
  header += std::string(3, '\0');
  std::string out("\x89PNG\r\n\x1a\n", 8);
  chunk(&out, "IHDR", header);
  chunk(&out, "IDAT", packed);
  chunk(&out, "IEND", "");
  return out;
}

}  // namespace w16
