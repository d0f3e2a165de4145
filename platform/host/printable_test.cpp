// Tests of input made printable for messages.
#include "platform/host/printable.h"

#include <gtest/gtest.h>

#include <string>

namespace w16 {
namespace {

TEST(PrintableTest, ControlsAndBytesThatAreNoUtf8AreEscaped) {
  const struct {
    // std::string with an explicit length keeps the NUL case whole; a plain C string would end
    // after its first three bytes.
    std::string in, out;
  } cases[] = {
      {"C:\\DIR\\FILE.TXT", "C:\\DIR\\FILE.TXT"},  // backslashes stay
      {"na\xC3\xAFve \xE2\x82\xAC", "na\xC3\xAFve \xE2\x82\xAC"},
      {"a\nb\rc\td", "a\\nb\\rc\\td"},
      {"\x1B]0;owned\x07\x1B[2J", "\\x1B]0;owned\\x07\\x1B[2J"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"del\x7F", "del\\x7F"},
      {"csi\xC2\x9B"
       "2J",
       "csi\\xC2\\x9B2J"},  // a C1 control in UTF-8
      {"latin1 \xE9t\xE9", "latin1 \\xE9t\\xE9"},
      {"cut \xE2\x82", "cut \\xE2\\x82"},
      {"overlong \xC0\xAF", "overlong \\xC0\\xAF"},
  };
  for (const auto& c : cases) EXPECT_EQ(printable(c.in), c.out) << c.in;
}

TEST(PrintableTest, LongInputIsCutAtACharacterWithDots) {
  const std::string huge(5 * 1024 * 1024, 'x');
  std::string shown = printable(huge);
  EXPECT_EQ(shown, std::string(kQuotedInput, 'x') + "...");
  // Never in the middle of a character.
  std::string euros;
  for (int i = 0; i < 100; ++i) euros += "\xE2\x82\xAC";
  // 100 characters of 3 bytes make 300; byte 200 is the last one of the 67th character, so the cut
  // steps back to 198, the end of the 66th.
  shown = printable(euros);
  EXPECT_EQ(shown, euros.substr(0, 198) + "...");
  // A path keeps its end.
  const std::string path = "/" + std::string(300, 'd') + "/leaf.txt";
  // A limit of 40 gives 20 bytes to each side: the slash and 19 d's before the dots, then 11 d's
  // and the 9 bytes of /leaf.txt.
  shown = printable(path, 40, true);
  EXPECT_EQ(shown, "/" + std::string(19, 'd') + "..." + std::string(11, 'd') +
                       "/leaf.txt");
  EXPECT_EQ(printable("short", 40, true), "short");
}

}  // namespace
}  // namespace w16
