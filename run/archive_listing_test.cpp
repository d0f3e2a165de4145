// Tests of the archive step of a walk's file handling, on archive files of
// drive C: written to the temporary catalog of a run: which files are
// listed, the blocks, the notices, the progress fields and the counts.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "catalog/archive_kinds.h"
#include "dialogs/notices.h"
#include "dialogs/run_dialog.h"
#include "platform/host/write_budget.h"
#include "platform/user/user.h"
#include "resources/control_ids.h"
#include "run/recording.h"
#include "run/run_options.h"
#include "run/run_state.h"
#include "testing/archive_bytes.h"
#include "testing/memory_archive.h"
#include "testing/program_texts.h"
#include "testing/run_fixture.h"

namespace {

using build_test::crlf_lines;
using build_test::field;
using catalog_test::read_fixture;
using testing_support::arc_bytes;
using testing_support::arc_entries;
using whole_program::write_file;

// Fixture for one archive step at a time. SetUp begins a run and makes its progress dialog; a test
// then puts files into C:'s host directory, offers them by name, and checks the temporary catalog,
// the notice log, the dialog fields and build_progress. No directory walk and no run end take
// place, so the temporary catalog stays where written() can read it.
class ArchiveStepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(begin_run());
    // The progress dialog's fields, without its build run.
    progress = CreateDialog(app_instance, "NBROBUILD", 0, DEFAULTDLG);
    ASSERT_NE(progress, 0);
    build_progress.progress_dialog = progress;
    // The tests pass bare names to findfirst, which searches the current directory, so this must
    // be the root that the host files are written to.
    ASSERT_EQ(dos::chdir("C:\\"), 0);
  }
  // Offers `entry` to the archive step with its name record, as the file
  // handling does.
  static void list_file(const find_record* entry) {
    // Room for an 8.3 name: 8 + 1 + 3 characters and the terminating NUL.
    char record[13];
    make_name_record(entry->name, record);
    list_archive(entry, record);
  }
  // Offers one file of C:\ to the archive step, as the file handling does.
  void offer(const char* name) {
    find_record entry;
    ASSERT_EQ(dos::findfirst(name, &entry, 0), 0) << name;
    list_file(&entry);
  }
  // Closes the stream first, because lines still in its buffer are not in the file yet. It can
  // therefore be called once per opened stream; a test that wants to offer more afterwards has to
  // open catalog_stream again.
  std::string written() {
    dos::fclose(catalog_stream);
    catalog_stream = nullptr;
    return f.temp_catalog();
  }
  // Picks the error boxes out of the window log, in the order shown. The search finds the four
  // characters between title and text, and adding 3 lands on the text's opening quote, so each
  // result keeps its quotes.
  std::vector<std::string> notices() const {
    std::vector<std::string> out;
    for (const std::string& line : w16::window_log()) {
      if (line.rfind("show ERROR_BOX ", 0) == 0) {
        out.push_back(line.substr(line.find("\": \"") + 3));
      }
    }
    return out;
  }
  build_test::RunFixture f;
  HWND progress = 0;
};

TEST_F(ArchiveStepTest, ZipBlockIsSortedOnTheStoredBytes) {
  write_file(f.host("TOOLS.ZIP"), read_fixture("zip_cmd.zip"));
  offer("TOOLS.ZIP");
  // The folder entry's empty name first; the same name from two folders
  // twice; upper case before lower case as stored.
  EXPECT_EQ(written(),
            crlf_lines({"(AorZ)Tools.Zip", ".", "Read.Me", "Read.Me",
                        "Setup.Exe", "Readme.Txt", "Zero.Dat", "(EndAorZ)"}));
  // The field and the kept text hold the name as the directory search returned it; only the
  // catalog line has the changed letter case.
  EXPECT_EQ(field(progress, ID_ZIP_FIELD), "TOOLS.ZIP");
  EXPECT_STREQ(build_progress.archives[ZIP_ARCHIVES].text, "TOOLS.ZIP");
  EXPECT_EQ(field(progress, ID_ZIPS_FIELD), "1");
  // Six lines stand between the block's first and last: the folder entry and both copies of the
  // repeated name count as members.
  EXPECT_EQ(build_progress.archives[ZIP_ARCHIVES].members_total, 6u);
  EXPECT_EQ(notices(), std::vector<std::string>{});
}

TEST_F(ArchiveStepTest, ReadOnlyZipIsListed) {
  write_file(f.host("RO.ZIP"), read_fixture("zip_py.zip"));
  // Without write permission, so listing may ask for read access only.
  ASSERT_EQ(::chmod(f.host("RO.ZIP").c_str(), 0444), 0);
  offer("RO.ZIP");
  EXPECT_EQ(written(), crlf_lines({"(AorZ)Ro.Zip", "Main.C", "Archive.Tar",
                                   "Verylong.Mar", "(EndAorZ)"}));
}

TEST_F(ArchiveStepTest, ArchivesWithoutMembersGiveAnEmptyBlock) {
  write_file(f.host("E.ZIP"), testing_support::zip_bytes({}));
  // The length is given because the text contains a NUL; built from the literal alone, the string
  // would end after its first byte. These two bytes are the ARC end marker with no member before
  // it.
  write_file(f.host("E.ARC"), std::string("\x1A\x00", 2));
  offer("E.ZIP");
  offer("E.ARC");
  EXPECT_EQ(written(), crlf_lines({"(AorZ)E.Zip", "(EndAorZ)", "(AorZ)E.Arc",
                                   "(EndAorZ)"}));
}

TEST_F(ArchiveStepTest, ArchiveThatCannotBeOpenedIsPassedOverSilently) {
  write_file(f.host("GONE.ZIP"), read_fixture("zip_py.zip"));
  write_file(f.host("GONE.ARC"), read_fixture("arc_squashed.arc"));
  // Both records are taken while the files still exist, which is why this test calls list_file
  // itself: offer() would already fail in its search.
  find_record zip, arc;
  ASSERT_EQ(dos::findfirst("GONE.ZIP", &zip, 0), 0);
  ASSERT_EQ(dos::findfirst("GONE.ARC", &arc, 0), 0);
  // Gone between the directory search and the open.
  std::remove(f.host("GONE.ZIP").c_str());
  std::remove(f.host("GONE.ARC").c_str());
  list_file(&zip);
  list_file(&arc);
  EXPECT_EQ(written(), "");
  EXPECT_EQ(notices(), std::vector<std::string>{});
  // An archive is counted even when it cannot be opened, so the counts rise although no block and
  // no notice appear.
  EXPECT_EQ(build_progress.archives[ZIP_ARCHIVES].files, 1u);
  EXPECT_EQ(build_progress.archives[ARC_ARCHIVES].files, 1u);
}

TEST_F(ArchiveStepTest, ArcBlockAndItsFields) {
  write_file(f.host("METHODS.ARC"), read_fixture("arc_methods.arc"));
  offer("METHODS.ARC");
  EXPECT_EQ(written(),
            crlf_lines({"(AorZ)Methods.Arc", "Archive.Exe", "Empty.Txt",
                        "Notes.Txt", "Runs.Dat", "Tiny.", "(EndAorZ)"}));
  EXPECT_EQ(field(progress, ID_ARC_FIELD), "METHODS.ARC");
  EXPECT_STREQ(build_progress.archives[ARC_ARCHIVES].text, "METHODS.ARC");
  EXPECT_EQ(field(progress, ID_ARCS_FIELD), "1");
  EXPECT_EQ(build_progress.archives[ARC_ARCHIVES].members_total, 5u);
}

TEST_F(ArchiveStepTest, FaultyArchivesArePassedOverWithTheirNotice) {
  write_file(f.host("EMPTY.ZIP"), "");
  write_file(f.host("TEXT.ZIP"), std::string(4000, 't'));
  write_file(f.host("EMPTY.ARC"), "");
  // Cut off after its second member: both are counted, none is written.
  write_file(f.host("CUT.ARC"),
             arc_bytes(arc_entries({"A.TXT", "B.TXT"}), false));
  write_file(f.host("GOOD.ZIP"), read_fixture("zip_py.zip"));
  for (const char* name :
       {"EMPTY.ZIP", "TEXT.ZIP", "EMPTY.ARC", "CUT.ARC", "GOOD.ZIP"}) {
    offer(name);
  }
  using testing_support::filled;
  using testing_support::logged;
  // Four notices for five files, in the order offered: each faulty archive gets the format of its
  // own kind, and the good one adds none.
  EXPECT_EQ(notices(), (std::vector<std::string>{
                           logged(filled(ZIP_BYPASS_FORMAT, "EMPTY.ZIP")),
                           logged(filled(ZIP_BYPASS_FORMAT, "TEXT.ZIP")),
                           logged(filled(ARC_BYPASS_FORMAT, "EMPTY.ARC")),
                           logged(filled(ARC_BYPASS_FORMAT, "CUT.ARC"))}));
  // Passed-over archives count, so the count field jumps to 3.
  EXPECT_EQ(written(), crlf_lines({"(AorZ)Good.Zip", "Main.C", "Archive.Tar",
                                   "Verylong.Mar", "(EndAorZ)"}));
  EXPECT_EQ(build_progress.archives[ZIP_ARCHIVES].files, 3u);
  EXPECT_EQ(field(progress, ID_ZIPS_FIELD), "3");
  // All three come from GOOD.ZIP; the two faulty ZIP files add to the file count but not to the
  // members.
  EXPECT_EQ(build_progress.archives[ZIP_ARCHIVES].members_total, 3u);
  EXPECT_EQ(build_progress.archives[ARC_ARCHIVES].files, 2u);
  EXPECT_EQ(field(progress, ID_ARCS_FIELD), "0");  // as the dialog began
  EXPECT_EQ(build_progress.archives[ARC_ARCHIVES].members_total, 2u);
}

TEST_F(ArchiveStepTest, WhichFilesAreListed) {
  const std::string zip = read_fixture("zip_py.zip");
  const std::string arc = read_fixture("arc_squashed.arc");
  // Each row sets both archive options and says whether a block is expected. The first four show
  // that each kind obeys its own option only; the rest have both switched on, so only the name or
  // the content can keep the file out.
  const struct {
    const char* name;
    std::string bytes;
    std::uint16_t zips, arcs;
    bool listed;
  } cases[] = {
      {"A.ZIP", zip, 1, 0, true},  {"A.ZIP", zip, 0, 1, false},
      {"B.ARC", arc, 0, 1, true},  {"B.ARC", arc, 1, 0, false},
      {"C.ZI", zip, 1, 1, false},  {"ZIP", zip, 1, 1, false},
      {"D.ARC", zip, 1, 1, false},  // the extension decides, not the bytes
      {"E.ZIP", arc, 1, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " zips " + std::to_string(c.zips));
    write_file(f.host(c.name), c.bytes);
    build_options.catalog_archives[ZIP_ARCHIVES] = c.zips;
    build_options.catalog_archives[ARC_ARCHIVES] = c.arcs;
    offer(c.name);
    const std::string block = written();
    EXPECT_EQ(block.rfind("(AorZ)", 0) == 0, c.listed) << block;
    // written() has closed the stream. Opening with "w" also empties the file, so a block from one
    // row cannot be taken for the next row's.
    catalog_stream = dos::fopen(build_options.temp_catalog_path, "w");
  }
}

TEST_F(ArchiveStepTest, SuspendedDisplayStillWritesTheBlock) {
  write_file(f.host("ONE.ZIP"), read_fixture("zip_py.zip"));
  write_file(f.host("TWO.ZIP"), read_fixture("zip_cmd.zip"));
  offer("ONE.ZIP");
  build_progress.display_suspended = 1;
  offer("TWO.ZIP");
  EXPECT_EQ(field(progress, ID_ZIP_FIELD), "ONE.ZIP");
  // The name is kept for the refresh that ends the suspension.
  EXPECT_STREQ(build_progress.archives[ZIP_ARCHIVES].text, "TWO.ZIP");
  // Still the count after the first archive, while the count itself has gone on to 2.
  EXPECT_EQ(field(progress, ID_ZIPS_FIELD), "1");
  EXPECT_EQ(build_progress.archives[ZIP_ARCHIVES].files, 2u);
  EXPECT_NE(written().find("(AorZ)Two.Zip\r\n.\r\nRead.Me"), std::string::npos);
}

TEST_F(ArchiveStepTest, ArchiveWithMoreMembersThanTheTablesRoom) {
  std::vector<testing_support::ZipEntry> entries;
  std::vector<std::string> lines{"(AorZ)Big.Zip"};
  for (int i = 0; i < 1500; ++i) {
    char name[16];
    // Four padded digits make byte order equal number order, so the expected lines can be
    // collected in the same loop without sorting. The folder prefix added to the stored name does
    // not appear in the line.
    std::snprintf(name, sizeof name, "F%04d.BIN", i);
    entries.push_back({std::string("dir/") + name, "", "", ""});
    std::snprintf(name, sizeof name, "F%04d.Bin", i);
    lines.push_back(name);
  }
  lines.push_back("(EndAorZ)");
  write_file(f.host("BIG.ZIP"), testing_support::zip_bytes(entries));
  offer("BIG.ZIP");
  EXPECT_EQ(written(), crlf_lines(lines));
}

TEST_F(ArchiveStepTest, MemberLineThatCannotBeWrittenEndsTheProgram) {
  ::testing::FLAGS_gtest_death_test_style = "fast";
  std::vector<testing_support::ZipEntry> entries;
  // M0 to M599 give lines of 5 to 7 bytes, 4090 in all; with the 16 bytes of the block's first
  // line that is 4106, just past a 4096-byte buffer, so a write is forced while member lines are
  // still being added.
  for (int i = 0; i < 600; ++i) entries.push_back({"M" + std::to_string(i)});
  write_file(f.host("MANY.ZIP"), testing_support::zip_bytes(entries));
  // The block runs in a child process, and only its standard error is matched, hence the
  // redirection. The pattern is anchored at both ends: if offer() came back, the extra text and
  // the exit status 0 would both fail the test.
  EXPECT_EXIT(
      {
        ::dup2(2, 1);  // the reason goes to standard output
        w16::fail_writes_after(100);
        offer("MANY.ZIP");
        std::fprintf(stderr, "[returned]");
        std::exit(0);
      },
      ::testing::ExitedWithCode(1),
      "^" + std::string(WRITE_FAILURE_TEXT) + "\n$");
  w16::fail_writes_after(-1);
}

}  // namespace
