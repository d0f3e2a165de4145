// Tests of the scripted input parser.
#include "platform/user/script.h"

#include <gtest/gtest.h>

namespace w16 {
namespace {

// Checks the parser from both sides: scripts that must give particular events, and scripts that
// must fail with an exact message. The first test mixes comments, blank lines, CRLF and stray
// spaces with every verb, while the other two run tables of cases, each with a fresh event list
// and error string.
TEST(ScriptTest, ParsesEveryEventKind) {
  std::vector<ScriptEvent> e;
  std::string error;
  ASSERT_TRUE(parse_script(
      "# start\n\nclick 1\r\n  key BackTab  \nkey Enter\nclose MESSAGEBOX\n"
      "minimize DIALOGDRIVES\nrestore DIALOGDRIVES\nwait 1500\n",
      &e, &error))
      << error;
  // Nine lines give seven events: the comment and the blank line yield none.
  ASSERT_EQ(e.size(), 7u);
  EXPECT_EQ(e[0].kind, ScriptEvent::Kind::Click);
  EXPECT_EQ(e[0].number, 1);
  EXPECT_EQ(e[0].line, 3);
  EXPECT_EQ(e[1].kind, ScriptEvent::Kind::Key);
  EXPECT_EQ(e[1].vk, VK_TAB);
  EXPECT_TRUE(e[1].shift);
  // The source is rebuilt from the words, which drops the blanks around and between them.
  EXPECT_EQ(e[1].source, "key BackTab");
  EXPECT_EQ(e[2].vk, VK_RETURN);
  EXPECT_FALSE(e[2].shift);
  EXPECT_EQ(e[3].kind, ScriptEvent::Kind::Close);
  EXPECT_EQ(e[3].name, "MESSAGEBOX");
  EXPECT_EQ(e[4].kind, ScriptEvent::Kind::Minimize);
  EXPECT_EQ(e[5].kind, ScriptEvent::Kind::Restore);
  EXPECT_EQ(e[6].kind, ScriptEvent::Kind::Wait);
  EXPECT_EQ(e[6].number, 1500);
}

// BackTab is left out of this table because the test above covers it along with its shift flag.
TEST(ScriptTest, KeyNames) {
  const std::pair<const char*, WPARAM> keys[] = {
      {"Enter", VK_RETURN}, {"Escape", VK_ESCAPE}, {"Space", VK_SPACE},
      {"Tab", VK_TAB},      {"Up", VK_UP},         {"Down", VK_DOWN},
      {"Left", VK_LEFT},    {"Right", VK_RIGHT}};
  for (const auto& [name, vk] : keys) {
    std::vector<ScriptEvent> e;
    std::string error;
    ASSERT_TRUE(parse_script(std::string("key ") + name, &e, &error)) << name;
    EXPECT_EQ(e[0].vk, vk) << name;
  }
}

TEST(ScriptTest, ErrorsNameTheLine) {
  struct Case {
    const char* script;
    const char* error;
  };
  // The full text is compared, so rewording a message in the parser means changing it here. The
  // cases include a number of eleven digits, over the limit of nine, and a key name in the wrong
  // case.
  const Case cases[] = {
      {"click 1\npress 2\n", "line 2: unknown event 'press'"},
      {"click x1\n", "line 1: click: bad number 'x1'"},
      {"click -1\n", "line 1: click: bad number '-1'"},
      {"wait 99999999999\n", "line 1: wait: bad number '99999999999'"},
      {"click\n", "line 1: click: missing argument"},
      {"key Return\n", "line 1: key: unknown key 'Return'"},
      {"key enter\n", "line 1: key: unknown key 'enter'"},
      {"close A B\n", "line 1: close A: unexpected 'B'"},
  };
  for (const Case& c : cases) {
    std::vector<ScriptEvent> e;
    std::string error;
    EXPECT_FALSE(parse_script(c.script, &e, &error)) << c.script;
    EXPECT_EQ(error, c.error) << c.script;
  }
}

}  // namespace
}  // namespace w16
