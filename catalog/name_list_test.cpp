// Tests of writing sorted name lists to a catalog stream, and of the report
// of a name line that cannot be written.
#include "catalog/name_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "catalog/name_record.h"
#include "platform/dos.h"
#include "platform/host/write_budget.h"
#include "testing/run_fixture.h"

namespace {

using build_test::crlf_lines;

class NameListTest : public ::testing::Test {
 protected:
  void SetUp() override { open(); }
  void open() {
    stream = dos::fopen("Y:\\XWTEMP.TMP", "w");
    ASSERT_NE(stream, nullptr);
    dos::setvbuf(stream, buffer, _IOFBF, sizeof buffer);  // as the run's
  }
  std::string closed() {
    dos::fclose(stream);
    stream = nullptr;
    return f.temp_catalog();
  }
  // Writes the names as one list and returns what reached the catalog.
  std::string write(const std::vector<const char*>& names) {
    std::vector<name_record> list(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
      make_name_record(names[i], list[i].text);
    }
    EXPECT_TRUE(write_name_list(stream, list.data(),
                                static_cast<std::uint32_t>(list.size())));
    return closed();
  }
  build_test::RunFixture f;
  dos::FILE* stream = nullptr;
  char buffer[4096];
};

TEST_F(NameListTest, SortedAsStoredBytesThenCased) {
  const struct {
    std::vector<const char*> names;
    std::vector<std::string> lines;
  } cases[] = {
      {{"AB.TXT", "A.TXT", "A-B.TXT"}, {"A.Txt", "A-b.Txt", "Ab.Txt"}},
      // A name without extension before the same name with one; the name
      // part decides before the extension.
      {{"README.TXT", "README", "READ.ZZZ"},
       {"Read.Zzz", "Readme.", "Readme.Txt"}},
      // Stored case: upper before lower; bytes of 0x80 and above last.
      {{"readme.txt", "SETUP.EXE", "\xC9TAT.DOC", "_X.Y", "1.A"},
       {"1.A", "Setup.Exe", "_x.Y", "Readme.Txt", "\xC9tat.Doc"}},
      // The same name from two folders gives two lines.
      {{"READ.ME", "READ.ME"}, {"Read.Me", "Read.Me"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.names[0]);
    open();
    EXPECT_EQ(write(c.names), crlf_lines(c.lines));
  }
}

TEST_F(NameListTest, EmptyListWritesNothingAndChangesNothing) {
  name_record list[1];
  make_name_record("zz.b", list[0].text);
  EXPECT_TRUE(write_name_list(stream, list, 0));
  EXPECT_STREQ(list[0].text, "zz      .b  ");
  EXPECT_EQ(closed(), "");
}

TEST_F(NameListTest, FailedLineIsReportedAndEndsTheList) {
  std::vector<name_record> list(600);
  for (int i = 0; i < 600; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "N%05d.TXT", i);
    make_name_record(name, list[i].text);
  }
  // The stream's 4096-byte buffer fills after some 300 lines, and its write
  // fails: the list says so, and the caller decides.
  w16::fail_writes_after(100);
  EXPECT_FALSE(write_name_list(stream, list.data(), 600));
  w16::fail_writes_after(-1);
}

}  // namespace
