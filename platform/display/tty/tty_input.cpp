// tty_input.cpp: the terminal's byte stream decoded into events.
#include "platform/display/tty/tty_input.h"

#include <algorithm>
#include <cstdio>

namespace w16 {

namespace {

// Bytes collect in buffer_ through feed, and next takes one sequence at a time off the front.
// parse chooses by the first byte and passes ESC on to parse_escape, which passes ESC [ on to
// parse_csi; these three are const and report only an outcome and a byte count, so next alone
// removes input. Mouse reports come out of parsing singly, and next pairs them through pressed_
// and press_at_. flushing_ settles a sequence that stopped partway, which otherwise waits for more
// bytes.
constexpr std::size_t kLongestSequence = 32;

TtyEvent key(WPARAM vk, bool shift = false) {
  TtyEvent e;
  e.kind = TtyEvent::Kind::Key;
  e.vk = vk;
  e.shift = shift;
  return e;
}

// A mouse report as it came: `vk` holds the report's button code (low
// bits the button, 32 a move) until next() keeps or drops it.
TtyEvent mouse(int code, int x, int y, bool release) {
  TtyEvent e;
  e.kind = release ? TtyEvent::Kind::Release : TtyEvent::Kind::Press;
  e.vk = static_cast<WPARAM>(code);
  e.at = {static_cast<std::int16_t>(std::max(0, x)),
          static_cast<std::int16_t>(std::max(0, y))};
  return e;
}

// The cursor key a final byte stands for, the same after ESC O and after
// CSI; 0 for none.
WPARAM cursor_key(char final_byte) {
  switch (final_byte) {
    case 'A':
      return VK_UP;
    case 'B':
      return VK_DOWN;
    case 'C':
      return VK_RIGHT;
    case 'D':
      return VK_LEFT;
    default:
      return 0;
  }
}

}  // namespace

void InputDecoder::feed(const char* bytes, std::size_t count) {
  buffer_.append(bytes, count);
}

// Also true while ESC begins a longer unfinished sequence, so the escape delay covers ESC [ cut
// short as well as a lone ESC.
bool InputDecoder::escape_pending() const {
  return !buffer_.empty() && buffer_[0] == '\x1b';
}

// Nothing is decoded here: the waiting bytes become an event, or are dropped, in the calls of next
// that follow.
void InputDecoder::flush_escape() { flushing_ = true; }

InputDecoder::Parse InputDecoder::parse(TtyEvent* e, std::size_t* used) const {
  const std::string& b = buffer_;
  unsigned char c = b[0];
  *used = 1;
  switch (c) {
    case '\t':
      *e = key(VK_TAB);
      return Parse::Event;
    case '\r':
    case '\n':
      *e = key(VK_RETURN);
      return Parse::Event;
    case ' ':
      *e = key(VK_SPACE);
      return Parse::Event;
    case 0x0C:  // Ctrl-L
      e->kind = TtyEvent::Kind::Redraw;
      return Parse::Event;
    case 0x1b:
      return parse_escape(e, used);
    default:
      return Parse::Dropped;
  }
}

InputDecoder::Parse InputDecoder::parse_escape(TtyEvent* e,
                                               std::size_t* used) const {
  const std::string& b = buffer_;
  if (b.size() < 2) {
    if (flushing_) {
      *e = key(VK_ESCAPE);
      return Parse::Event;
    }
    return Parse::Incomplete;
  }
  char second = b[1];
  if (second == 'm' || second == 'M') {
    *used = 2;
    e->kind = TtyEvent::Kind::Minimize;
    return Parse::Event;
  }
  if (second == '\x1b') {
    // ESC ESC: the first is a key of its own; the second may begin a
    // sequence.
    *e = key(VK_ESCAPE);
    return Parse::Event;
  }
  if (second != '[' && second != 'O') {
    // Alt and a key that no control answers (the terminal sends ESC and
    // the key): nothing, as the window display does.
    *used = 2;
    return Parse::Dropped;
  }
  if (b.size() < 3) {
    if (flushing_) {
      *e = key(VK_ESCAPE);
      return Parse::Event;
    }
    return Parse::Incomplete;
  }
  if (second == 'O') {
    *used = 3;
    WPARAM vk = b[2] == 'M' ? VK_RETURN : cursor_key(b[2]);
    if (vk == 0) return Parse::Dropped;
    *e = key(vk);
    return Parse::Event;
  }
  return parse_csi(e, used);
}

InputDecoder::Parse InputDecoder::parse_csi(TtyEvent* e,
                                            std::size_t* used) const {
  const std::string& b = buffer_;
  if (b[2] == 'M') {  // X10 mouse: three bytes, each offset by 32
    if (b.size() < 6) return flushing_ ? Parse::Dropped : Parse::Incomplete;
    *used = 6;
    int code = static_cast<unsigned char>(b[3]) - 32;
    int x = static_cast<unsigned char>(b[4]) - 33;
    int y = static_cast<unsigned char>(b[5]) - 33;
    // X10 names no button on a release (3): it is the held one's.
    bool release = (code & 3) == 3;
    *e = mouse(release ? code & ~3 : code, x, y, release);
    return Parse::Event;
  }
  std::size_t end = 2;
  while (end < b.size() && end < kLongestSequence) {
    unsigned char f = b[end];
    if (f >= 0x40 && f <= 0x7e) break;
    ++end;
  }
  if (end >= kLongestSequence) {
    *used = end;
    return Parse::Dropped;
  }
  if (end >= b.size()) return flushing_ ? Parse::Dropped : Parse::Incomplete;
  *used = end + 1;
  char final_byte = b[end];
  std::string params = b.substr(2, end - 2);
  if (!params.empty() && params[0] == '<') {  // SGR mouse
    int button = 0, x = 0, y = 0;
    if (std::sscanf(params.c_str() + 1, "%d;%d;%d", &button, &x, &y) != 3)
      return Parse::Dropped;
    if (final_byte != 'M' && final_byte != 'm') return Parse::Dropped;
    *e = mouse(button, x - 1, y - 1, final_byte == 'm');
    return Parse::Event;
  }
  if (WPARAM vk = cursor_key(final_byte)) {
    *e = key(vk);
    return Parse::Event;
  }
  switch (final_byte) {
    case 'Z':
      *e = key(VK_TAB, true);
      return Parse::Event;
    case '~':
      if (params == "20") {
        e->kind = TtyEvent::Kind::Minimize;
        return Parse::Event;
      }
      return Parse::Dropped;
    default:
      return Parse::Dropped;
  }
}

bool InputDecoder::next(TtyEvent* event) {
  while (!buffer_.empty()) {
    TtyEvent e;
    std::size_t used = 1;
    Parse p = parse(&e, &used);
    if (p == Parse::Incomplete) return false;
    buffer_.erase(0, used);
    if (p == Parse::Dropped) continue;
    if (e.kind == TtyEvent::Kind::Press || e.kind == TtyEvent::Kind::Release) {
      int code = static_cast<int>(e.vk);
      e.vk = 0;
      // The left button alone: the others, the wheel (64) and moves with
      // no button held are dropped.
      if ((code & 3) != 0 || (code & 64)) continue;
      if (e.kind == TtyEvent::Kind::Release) {
        if (!held_) continue;
        held_ = false;
      } else if (code & 32) {
        if (!held_) continue;
        e.kind = TtyEvent::Kind::Move;
      } else {
        held_ = true;
      }
    }
    *event = e;
    if (buffer_.empty()) flushing_ = false;
    return true;
  }
  flushing_ = false;
  return false;
}

}  // namespace w16
