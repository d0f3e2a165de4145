// png.cpp: RGB pictures as PNG files (the host's writer) and read back with
// zlib.
#include "platform/display/window/png.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/host/png.h"

namespace w16 {

namespace {

// Turns a Pixmap into PNG bytes, puts such bytes on disk, and decodes PNG bytes back into a
// Pixmap. Writing flattens the pixels to RGB samples, has the host's encoder compress them, and
// saves the result through a temporary file. Reading collects the header and the compressed data
// chunk by chunk, inflates it all in one call, then undoes each row's filter with the help of the
// row above. Failures come back as false with a message in the caller's string, which must not be
// null.
constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";

// Big-endian, as PNG stores its numbers: bytes 00 00 01 02 give 258. The caller makes sure that
// four bytes exist at the offset.
std::uint32_t get32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i)
    v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}

// Picks whichever of left, above and upper left is nearest to a + b - c, ties going to a, then b.
// For 10, 20, 15 the estimate is 15, so c is returned.
int paeth(int a, int b, int c) {
  int p = a + b - c;
  int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

}  // namespace

std::string encode_png(const Pixmap& picture) {
  const int w = picture.width(), h = picture.height();
  std::vector<std::uint8_t> samples;
  samples.reserve(static_cast<std::size_t>(h) * 3 * w);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      Pixel p = picture.at(x, y);
      samples.push_back(static_cast<std::uint8_t>(p >> 16));
      samples.push_back(static_cast<std::uint8_t>(p >> 8));
      samples.push_back(static_cast<std::uint8_t>(p));
    }
  }
  return encode_png_samples(samples.data(), w, h, 3, 6);
}

bool write_png(const std::string& path, const Pixmap& picture,
               std::string* error) {
  std::string bytes = encode_png(picture);
  std::string temp = path + ".part";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = "cannot write " + temp + ": " + std::strerror(errno);
    return false;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    // A write may take only part of the bytes, so the loop goes on from what was accepted.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *error = "cannot write " + temp + ": " + std::strerror(errno);
      ::close(fd);
      ::unlink(temp.c_str());
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  // A failed close can be the first sign of a write error, so the rename happens only after a
  // clean close.
  if (::close(fd) != 0 || ::rename(temp.c_str(), path.c_str()) != 0) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

bool read_png(const std::string& bytes, Pixmap* picture, std::string* error) {
  if (bytes.size() < 8 || bytes.compare(0, 8, kSignature, 8) != 0) {
    *error = "not a PNG file";
    return false;
  }
  std::uint32_t w = 0, h = 0;
  int channels = 0;
  std::string packed;
  for (std::size_t at = 8; at + 12 <= bytes.size();) {
    std::uint32_t length = get32(bytes, at);
    // The loop condition keeps this subtraction from wrapping below zero. A chunk that claims more
    // than is left ends the scan.
    if (length > bytes.size() - at - 12) break;
    std::string type = bytes.substr(at + 4, 4);
    std::string data = bytes.substr(at + 8, length);
    at += 12 + length;
    if (type == "IHDR" && length == 13) {
      w = get32(data, 0);
      h = get32(data, 4);
      int colour = static_cast<unsigned char>(data[9]);
      channels = colour == 2 ? 3 : colour == 6 ? 4 : 0;
      if (data[8] != 8 || channels == 0 || data[12] != 0) {
        *error = "not an 8-bit RGB PNG without interlacing";
        return false;
      }
    } else if (type == "IDAT") {
      // The IDAT chunks are slices of one zlib stream and inflate only when joined in order.
      packed += data;
    } else if (type == "IEND") {
      break;
    }
  }
  // Also catches a file without a header, whose sizes are still zero, and bounds the allocation
  // below.
  if (w == 0 || h == 0 || w > 16384 || h > 16384) {
    *error = "a PNG without a sensible size";
    return false;
  }
  const std::size_t stride = static_cast<std::size_t>(w) * channels;
  // Each row has a filter byte before its samples: 2 RGB pixels take 7 bytes.
  std::string raw(h * (stride + 1), '\0');
  uLongf size = static_cast<uLongf>(raw.size());
  if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &size,
                 reinterpret_cast<const Bytef*>(packed.data()),
                 static_cast<uLong>(packed.size())) != Z_OK ||
      size != raw.size()) {
    *error = "the PNG's pixels do not inflate";
    return false;
  }
  picture->resize(static_cast<int>(w), static_cast<int>(h));
  std::string prev(stride, '\0'), row(stride, '\0');
  for (std::uint32_t y = 0; y < h; ++y) {
    const char* line = raw.data() + y * (stride + 1);
    int filter = static_cast<unsigned char>(line[0]);
    for (std::size_t i = 0; i < stride; ++i) {
      int x = static_cast<unsigned char>(line[1 + i]);
      int a = i >= static_cast<std::size_t>(channels)
                  ? static_cast<unsigned char>(row[i - channels])
                  : 0;
      int b = static_cast<unsigned char>(prev[i]);
      int c = i >= static_cast<std::size_t>(channels)
                  ? static_cast<unsigned char>(prev[i - channels])
                  : 0;
      int v = filter == 0   ? x
              : filter == 1 ? x + a
              : filter == 2 ? x + b
              : filter == 3 ? x + (a + b) / 2
              : filter == 4 ? x + paeth(a, b, c)
                            : -1;
      if (v < 0) {
        *error = "a PNG row with an unknown filter";
        return false;
      }
      // Filter sums wrap modulo 256: 200 + 100 is stored as 44.
      row[i] = static_cast<char>(v & 0xFF);
    }
    for (std::uint32_t x = 0; x < w; ++x) {
      const auto* p =
          reinterpret_cast<const unsigned char*>(row.data()) + x * channels;
      picture->put(static_cast<int>(x), static_cast<int>(y),
                   rgb(p[0], p[1], p[2]));
    }
    // The finished row becomes the one above; the other buffer is overwritten from the left before
    // it is read.
    std::swap(prev, row);
  }
  return true;
}

}  // namespace w16
