// Tests of the window log's line format.
#include "platform/user/window_log.h"

#include <gtest/gtest.h>

namespace w16 {
namespace {

// Checks the exact text of literals and log lines by calling the format functions directly, so no
// window or log file is needed.
TEST(WindowLogTest, LiteralsEscapeLikeC) {
  // Tab has no short escape in c_literal, so it is expected as \x09, in the same hex form as 0x01.
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "\"plain\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"C:\\DOS", "\"C:\\\\DOS\""},
      {"a\nb\rc", "\"a\\nb\\rc\""},
      {std::string("\x01\x1f\t", 3), "\"\\x01\\x1F\\x09\""},
      {"caf\xc3\xa9 \x7f", "\"caf\xc3\xa9 \x7f\""},  // bytes from 0x20 kept
      {"", "\"\""},
  };
  for (const auto& [text, literal] : cases) {
    EXPECT_EQ(c_literal(text), literal);
  }
}

TEST(WindowLogTest, ShowAndHideLines) {
  EXPECT_EQ(format_show_line("DIALOGDRIVES", "RiVizer for Windows", {"Drives"}),
            "show DIALOGDRIVES \"RiVizer for Windows\": \"Drives\"");
  EXPECT_EQ(format_show_line("ERROR_BOX", "", {"a", "b"}),
            "show ERROR_BOX \"\": \"a\" \"b\"");
  // With no statics the loop that adds the separating spaces never runs, so the colon ends the
  // line.
  EXPECT_EQ(format_show_line("X", "c", {}), "show X \"c\":");
  EXPECT_EQ(format_hide_line("ERROR_BOX"), "hide ERROR_BOX");
}

}  // namespace
}  // namespace w16
