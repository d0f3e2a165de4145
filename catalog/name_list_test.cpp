// Tests of writing sorted name lists to the temporary catalog, and of the
// end of the program when a name line cannot be written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "testing/run_fixture.h"
#include "run/run_state.h"
#include "catalog/name_record.h"
#include "platform/dos/setup.h"
#include "settings/settings.h"

namespace {

using build_test::crlf_lines;

class NameListTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(begin_run()); }
  // Writes the names as one list and returns what reached the catalog.
  std::string write(const std::vector<const char*>& names) {
    std::vector<name_record> list(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
      make_name_record(names[i], list[i].text);
    }
    write_name_list(list.data(), static_cast<std::uint32_t>(list.size()));
    dos::fclose(catalog_stream);
    catalog_stream = nullptr;
    return f.temp_catalog();
  }
  build_test::RunFixture f;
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
    catalog_stream = dos::fopen(build_options.temp_catalog_path, "w");
    EXPECT_EQ(write(c.names), crlf_lines(c.lines));
  }
}

TEST_F(NameListTest, EmptyListWritesNothingAndChangesNothing) {
  name_record list[1];
  make_name_record("zz.b", list[0].text);
  write_name_list(list, 0);
  EXPECT_STREQ(list[0].text, "zz      .b  ");
  dos::fclose(catalog_stream);
  catalog_stream = nullptr;
  EXPECT_EQ(f.temp_catalog(), "");
}

// Written to stderr as the process ends, after what standard output holds:
// the current directory then.
void report_where() {
  std::fflush(stdout);
  char path[263];
  std::fprintf(stderr, "[at %s]", dos::getcwd(path, sizeof path) ? path : "?");
}

TEST_F(NameListTest, FailedWriteEndsTheProgramAfterRestoringTheStartDir) {
  ::testing::FLAGS_gtest_death_test_style = "fast";
  std::vector<name_record> list(600);
  for (int i = 0; i < 600; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "N%05d.TXT", i);
    make_name_record(name, list[i].text);
  }
  // The run started in C:\, and the walk has moved on to D:\WORK.
  std::string d = f.map_drive('D', "d");
  whole_program::make_dirs(d + "/WORK");
  ASSERT_EQ(dos::chdir("D:\\WORK"), 0);
  dos::setdisk(4);
  EXPECT_EXIT(
      {
        // The message goes to standard output; show it to the matcher.
        ::dup2(2, 1);
        std::atexit(report_where);
        w16::fail_writes_after(100);
        write_name_list(list.data(), 600);
        std::fprintf(stderr, "[returned]");
        std::exit(0);
      },
      ::testing::ExitedWithCode(1),
      "^Error writing output file - Aborting program\n\n\\[at C:\\\\\\]$");
  w16::fail_writes_after(-1);
}

}  // namespace
