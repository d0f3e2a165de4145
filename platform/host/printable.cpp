// printable.cpp: input made safe to quote in a message.
#include "platform/host/printable.h"

namespace w16 {
namespace {

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the valid UTF-8 character at the start of `s` that may be
// printed as it is, or 0 (a control, a C1 control, a byte that is no
// UTF-8).
std::size_t printable_char(std::string_view s) {
  auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char c = b(0);
  if (c >= 0x20 && c < 0x7F) return 1;
  std::size_t n = c >= 0xC2 && c <= 0xDF   ? 2
                  : c >= 0xE0 && c <= 0xEF ? 3
                  : c >= 0xF0 && c <= 0xF4 ? 4
                                           : 0;
  if (n == 0 || s.size() < n) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if (!continuation(b(i))) return 0;
  }
  if (c == 0xC2 && b(1) < 0xA0) return 0;  // C1 controls
  if ((c == 0xE0 && b(1) < 0xA0) || (c == 0xED && b(1) > 0x9F) ||
      (c == 0xF0 && b(1) < 0x90) || (c == 0xF4 && b(1) > 0x8F)) {
    return 0;  // overlong forms, surrogates, beyond U+10FFFF
  }
  return n;
}

void escape(std::string_view s, std::string* out) {
  static const char kHex[] = "0123456789ABCDEF";
  while (!s.empty()) {
    if (std::size_t n = printable_char(s)) {
      out->append(s.substr(0, n));
      s.remove_prefix(n);
      continue;
    }
    unsigned char c = static_cast<unsigned char>(s[0]);
    if (c == '\n') {
      out->append("\\n");
    } else if (c == '\r') {
      out->append("\\r");
    } else if (c == '\t') {
      out->append("\\t");
    } else {
      out->append("\\x");
      out->push_back(kHex[c >> 4]);
      out->push_back(kHex[c & 15]);
    }
    s.remove_prefix(1);
  }
}

}  // namespace

std::string printable(std::string_view text, std::size_t limit, bool keep_end) {
  std::string out;
  if (text.size() <= limit) {
    escape(text, &out);
    return out;
  }
  std::size_t head = keep_end ? limit / 2 : limit;
  while (head > 0 && continuation(static_cast<unsigned char>(text[head]))) {
    --head;
  }
  escape(text.substr(0, head), &out);
  out.append("...");
  if (keep_end) {
    std::size_t tail = text.size() - (limit - limit / 2);
    while (tail < text.size() &&
           continuation(static_cast<unsigned char>(text[tail]))) {
      ++tail;
    }
    escape(text.substr(tail), &out);
  }
  return out;
}

}  // namespace w16
