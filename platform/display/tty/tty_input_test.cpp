// Tests of the terminal input decoder: what byte sequences become.
#include "platform/display/tty/tty_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace w16 {
namespace {

std::string describe(const TtyEvent& e) {
  switch (e.kind) {
    case TtyEvent::Kind::Key:
      return "key " + std::to_string(e.vk) + (e.shift ? "+shift" : "");
    case TtyEvent::Kind::Press:
      return "press " + std::to_string(e.at.x) + "," + std::to_string(e.at.y);
    case TtyEvent::Kind::Move:
      return "move " + std::to_string(e.at.x) + "," + std::to_string(e.at.y);
    case TtyEvent::Kind::Release:
      return "release " + std::to_string(e.at.x) + "," + std::to_string(e.at.y);
    case TtyEvent::Kind::Minimize:
      return "minimize";
    case TtyEvent::Kind::Redraw:
      return "redraw";
  }
  return "?";
}

// Drains the decoder until next() returns false. An unfinished sequence stays in its buffer, so a
// test can feed more bytes and call this again.
std::vector<std::string> decode(InputDecoder& decoder) {
  std::vector<std::string> out;
  TtyEvent e;
  while (decoder.next(&e)) out.push_back(describe(e));
  return out;
}

std::vector<std::string> decode(const std::string& bytes) {
  InputDecoder decoder;
  decoder.feed(bytes.data(), bytes.size());
  return decode(decoder);
}

// Must build the same text as describe() does for a key, or the comparisons fail.
std::string k(WPARAM vk, bool shift = false) {
  return "key " + std::to_string(vk) + (shift ? "+shift" : "");
}

// SGR positions count from 1, so 10;5 becomes 9,4. In the X10 press, space is button 32 - 32 = 0,
// '*' is column 42 - 33 = 9 and '#' is row 35 - 33 = 2; as a button, '#' gives 3, a release.
TEST(TtyInputTest, SequencesBecomeEvents) {
  struct Case {
    const char* what;
    // A hex escape takes in every hex digit after it, so an ESC before a letter such as 'c' needs
    // a string literal of its own.
    std::string bytes;
    std::vector<std::string> events;
  } cases[] = {
      {"plain keys",
       "\t \r\n",
       {k(VK_TAB), k(VK_SPACE), k(VK_RETURN), k(VK_RETURN)}},
      {"back tab", "\x1b[Z", {k(VK_TAB, true)}},
      {"arrows, both forms",
       "\x1b[A\x1b[B\x1bOC\x1bOD",
       {k(VK_UP), k(VK_DOWN), k(VK_RIGHT), k(VK_LEFT)}},
      {"arrow with a modifier", "\x1b[1;5A", {k(VK_UP)}},
      {"minimise keys", "\x1b[20~\x1bm", {"minimize", "minimize"}},
      {"redraw", "\x0c", {"redraw"}},
      {"SGR press, move while held and release, each at its cell, 0-based",
       "\x1b[<0;10;5M\x1b[<32;11;5M\x1b[<0;30;14m",
       {"press 9,4", "move 10,4", "release 29,13"}},
      {"X10 press and release",
       "\x1b[M *#\x1b[M#*#",
       {"press 9,2", "release 9,2"}},
      {"right button, wheel and moves with no button held are dropped",
       "\x1b[<2;1;1M\x1b[<2;1;1m\x1b[<64;1;1M\x1b[<35;1;1M\x1b[<32;1;1M",
       {}},
      {"a release without a press is dropped", "\x1b[<0;1;1m", {}},
      {"Alt and a letter, or any other key, is nothing",
       "\x1b"
       "c\x1bo\x1bs\x1br\x1bx\x1b\t\x1b\r",
       {}},
      {"unknown sequences and bytes are dropped, keys around them kept",
       "a\x1b[15~\t\x1b[99X ",
       {k(VK_TAB), k(VK_SPACE)}},
      {"double ESC", "\x1b\x1b[A", {k(VK_ESCAPE), k(VK_UP)}},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.events) << c.what;
}

TEST(TtyInputTest, SequencesSplitAcrossReadsWaitForTheirRest) {
  std::string bytes = "\x1b[<0;12;7M\x1b[<0;12;7m\x1b[Z";
  // One decoder serves all the reads: besides the partial bytes it keeps held_, without which the
  // release would be dropped.
  InputDecoder decoder;
  std::vector<std::string> events;
  for (char c : bytes) {
    decoder.feed(&c, 1);
    for (const std::string& e : decode(decoder)) events.push_back(e);
  }
  EXPECT_EQ(events, (std::vector<std::string>{"press 11,6", "release 11,6",
                                              k(VK_TAB, true)}));
}

TEST(TtyInputTest, LoneEscapeIsAKeyOnlyAfterTheDelay) {
  InputDecoder decoder;
  decoder.feed("\x1b", 1);
  EXPECT_TRUE(decode(decoder).empty());
  EXPECT_TRUE(decoder.escape_pending());
  // This only sets a flag; the key comes out of the next call to next(), which clears the flag
  // once the buffer is empty.
  decoder.flush_escape();
  EXPECT_EQ(decode(decoder), std::vector<std::string>{k(VK_ESCAPE)});
  EXPECT_FALSE(decoder.escape_pending());
  // The flush is spent: a later ESC waits again.
  decoder.feed("\x1b[", 2);
  // With the flag still set, these two bytes would give an Escape key at once.
  EXPECT_TRUE(decode(decoder).empty());
  decoder.feed("A", 1);
  EXPECT_EQ(decode(decoder), std::vector<std::string>{k(VK_UP)});
}

TEST(TtyInputTest, RunawaySequenceIsDroppedNotHeldForever) {
  // The scan gives up at 32 bytes and drops them; the 70 digits left go one by one. Without that
  // limit the Tab, which is no final byte, would be taken as part of the sequence and never come
  // out.
  std::string bytes = "\x1b[" + std::string(100, '1') + "\t";
  EXPECT_EQ(decode(bytes), std::vector<std::string>{k(VK_TAB)});
}

}  // namespace
}  // namespace w16
