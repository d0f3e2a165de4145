// build_run_test.cpp: whole build runs in-process, through the progress
// dialog and a stand-in drive dialog: the catalog byte for byte, its
// installation, abort, the start directory, and the progress fields.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/drives.h"
#include "platform/user/user.h"
#include "resources/control_ids.h"
#include "run/progress_dialog.h"
#include "run/recording.h"
#include "run/run_options.h"
#include "run/run_state.h"
#include "testing/archive_bytes.h"
#include "testing/run_fixture.h"

namespace build_test {
namespace {

using whole_program::make_dirs;
using whole_program::write_file;

std::string cwd() {
  char path[263];
  return dos::getcwd(path, sizeof path) ? path : "?";
}

class BuildRunTest : public ::testing::Test {
 protected:
  RunFixture f;
};

TEST_F(BuildRunTest, ExampleTreeWithZipMembers) {
  write_file(f.host("AUTOEXEC.BAT"), "@echo off\r\n");
  write_file(f.host("COMMAND.COM"), "MZ");
  write_file(f.host("TOOLS.ZIP"),
             testing_support::zip_bytes(
                 {{"README.TXT", "read me"}, {"BIN/SETUP.EXE", "MZ"}}));
  write_file(f.host("DOS/EDIT.COM"), "MZ");
  write_file(f.host("DOS/README"), "text");
  ASSERT_TRUE(f.run_build());
  EXPECT_EQ(f.catalog(),
            crlf_lines({"(Dir)C:\\", "(AorZ)Tools.Zip", "Readme.Txt",
                        "Setup.Exe", "(EndAorZ)", "Autoexec.Bat", "Command.Com",
                        "Tools.Zip", "(Dir)C:\\DOS\\", "Edit.Com", "Readme."}));
  EXPECT_FALSE(f.temp_catalog_exists());
  EXPECT_FALSE(f.reported_aborted());
  EXPECT_EQ(f.finish_count(), 5u + 2u);
}

TEST_F(BuildRunTest, NamesFlushedByTheNextDirectoryAndByTheDriveEnd) {
  // The root's names come before its first subdirectory's line; a
  // directory without files has none; the last directory's names are
  // written once, at the end of its drive, before the next drive's lines.
  write_file(f.host("ZED.TXT"), "");
  write_file(f.host("ALPHA"), "");
  make_dirs(f.host("EMPTY"));
  write_file(f.host("LAST/B.TXT"), "");
  write_file(f.host("LAST/A.TXT"), "");
  std::string d = f.map_drive('D', "d");
  write_file(d + "/ONLY.DAT", "");
  f.choose("CD");
  ASSERT_TRUE(f.run_build());
  EXPECT_EQ(f.catalog(),
            crlf_lines({"(Dir)C:\\", "Alpha.", "Zed.Txt", "(Dir)C:\\EMPTY\\",
                        "(Dir)C:\\LAST\\", "A.Txt", "B.Txt", "(Dir)D:\\",
                        "Only.Dat"}));
}

TEST_F(BuildRunTest, DrivesWithoutAnyoneBehindThemAreSkippedSilently) {
  // E: is chosen but not mapped (below the highest mapped drive Y:), and Z:
  // lies beyond the last logical drive.
  write_file(f.host("C.TXT"), "");
  std::string g = f.map_drive('G', "g");
  write_file(g + "/G.TXT", "");
  f.choose("CEGZ");
  std::vector<std::string> drive_fields;
  f.on_done = [&](HWND progress) {
    drive_fields.push_back(field(progress, ID_DRIVE_FIELD));
  };
  ASSERT_TRUE(f.run_build());
  EXPECT_EQ(f.catalog(),
            crlf_lines({"(Dir)C:\\", "C.Txt", "(Dir)G:\\", "G.Txt"}));
  EXPECT_EQ(drive_fields, std::vector<std::string>{"G"});
}

TEST_F(BuildRunTest, NoDriveChosenInstallsAnEmptyCatalog) {
  f.set_catalog("(Dir)C:\\\r\nOld.Txt\r\n");
  f.choose("");
  std::uint64_t start = w16::now_ms();
  std::uint64_t reported_at = 0;
  f.on_done = [&](HWND) { reported_at = w16::now_ms(); };
  ASSERT_TRUE(f.run_build());
  EXPECT_TRUE(f.build_done());
  EXPECT_TRUE(f.catalog_exists());
  EXPECT_EQ(f.catalog(), "");
  EXPECT_EQ(f.finish_count(), 0u);
  // A completed run is reported after the one-second pause.
  EXPECT_GE(reported_at - start, 1000u);
}

TEST_F(BuildRunTest, CompletedRunRestoresEveryDirectory) {
  write_file(f.host("A/F.TXT"), "");
  std::string d = f.map_drive('D', "d");
  write_file(d + "/SUB/DEEP/X.TXT", "");
  f.choose("CD");
  // The run starts on D:\SUB\DEEP, with C:'s own directory at C:\A.
  ASSERT_EQ(dos::chdir("C:\\A"), 0);
  dos::setdisk(4);
  ASSERT_EQ(dos::chdir("\\SUB\\DEEP"), 0);
  ASSERT_TRUE(f.run_build());
  EXPECT_EQ(dos::getdisk(), 4);
  EXPECT_EQ(cwd(), "D:\\SUB\\DEEP");
  dos::setdisk(3);
  EXPECT_EQ(cwd(), "C:\\A");
  EXPECT_EQ(start_drive, 4);
  EXPECT_STREQ(start_dir, "D:\\SUB\\DEEP");
}

TEST_F(BuildRunTest, StartDirectoryTooLongForTheRecordIsItsDrivesRoot) {
  // 3 + 8 * 9 + 8 = 83 characters: more than start_dir's 79.
  std::string deep = "aaaaaaaa";
  for (int i = 0; i < 8; ++i) deep += "/aaaaaaaa";
  make_dirs(f.host(deep));
  std::string dos_path = "C:\\" + deep;
  for (char& c : dos_path) c = c == '/' ? '\\' : c;
  ASSERT_EQ(dos::chdir(dos_path.c_str()), 0);
  ASSERT_TRUE(f.run_build());
  EXPECT_STREQ(start_dir, "C:\\");
  EXPECT_EQ(cwd(), "C:\\");
  EXPECT_EQ(dos::getdisk(), 3);
}

TEST_F(BuildRunTest, CancelTakesEffectAtTheNextFile) {
  // The Cancel waits in the queue behind WM_BUILDSTART: the first file's
  // message handling delivers it. That file still counts; the catalog stays.
  write_file(f.host("A.TXT"), "");
  write_file(f.host("B.TXT"), "");
  write_file(f.host("SUB/C.TXT"), "");
  f.set_catalog("previous\r\n");
  f.on_created = [](HWND progress) {
    PostMessage(progress, WM_COMMAND, ID_BUILD_CANCEL, 0);
  };
  std::uint64_t start = w16::now_ms();
  std::uint64_t reported_at = 0;
  f.on_done = [&](HWND) { reported_at = w16::now_ms(); };
  ASSERT_TRUE(f.run_build());
  EXPECT_TRUE(f.reported_aborted());
  EXPECT_EQ(build_progress.files_total, 1u);
  EXPECT_EQ(build_progress.dirs_total, 1u);
  EXPECT_EQ(f.catalog(), "previous\r\n");
  EXPECT_FALSE(f.temp_catalog_exists());
  EXPECT_LT(reported_at - start, 1000u) << "no pause after an abort";
}

TEST_F(BuildRunTest, CancelDuringTheSecondDriveSkipsTheThird) {
  // C: holds directories only, so its walk handles no message; the Cancel
  // is handled at D:'s first file and E: is never visited.
  make_dirs(f.host("X/Y"));
  std::string d = f.map_drive('D', "d");
  write_file(d + "/D1.TXT", "");
  write_file(d + "/D2.TXT", "");
  std::string e = f.map_drive('E', "e");
  write_file(e + "/E1.TXT", "");
  f.choose("CDE");
  f.set_catalog("previous\r\n");
  f.on_created = [](HWND progress) {
    PostMessage(progress, WM_COMMAND, ID_BUILD_CANCEL, 0);
  };
  std::string drive_field;
  f.on_done = [&](HWND progress) {
    drive_field = field(progress, ID_DRIVE_FIELD);
  };
  ASSERT_TRUE(f.run_build());
  EXPECT_TRUE(f.reported_aborted());
  EXPECT_EQ(drive_field, "D");
  EXPECT_EQ(build_progress.dirs_total, 3u + 1u);
  EXPECT_EQ(build_progress.files_total, 1u);
  EXPECT_EQ(f.catalog(), "previous\r\n");
  EXPECT_FALSE(f.temp_catalog_exists());
  EXPECT_EQ(dos::getdisk(), 4) << "an aborted run restores nothing";
}

TEST(BuildRunPathTest, CatalogPathsWithoutDriveOrRootStayWhereTheRunBegan) {
  // The run begins on Y:\ (the catalog's directory) and walks C: and D:;
  // D:\ holds a file named like the temporary catalog. The catalog is
  // installed on Y:, or after a Cancel at D:'s first file the temporary
  // catalog there is deleted, D:'s file left alone.
  struct Case {
    const char* temp_path;
    const char* path;
    bool cancel;
  };
  const Case cases[] = {
      {"\\XWTEMP.TMP", "\\NEBRO.DAT", false},
      {"XWTEMP.TMP", "NEBRO.DAT", false},
      {"Y:XWTEMP.TMP", "Y:NEBRO.DAT", false},
      {"\\XWTEMP.TMP", "\\NEBRO.DAT", true},
      {"XWTEMP.TMP", "NEBRO.DAT", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.temp_path) + (c.cancel ? ", cancelled" : ""));
    RunFixture f;
    make_dirs(f.host("ONLY/DIRS"));
    std::string d = f.map_drive('D', "d");
    write_file(d + "/XWTEMP.TMP", "not ours");
    f.choose("CD");
    f.set_catalog("previous\r\n");
    std::strcpy(build_options.temp_catalog_path, c.temp_path);
    std::strcpy(build_options.catalog_path, c.path);
    if (c.cancel) {
      f.on_created = [](HWND progress) {
        PostMessage(progress, WM_COMMAND, ID_BUILD_CANCEL, 0);
      };
    }
    dos::setdisk(25);
    ASSERT_EQ(dos::chdir("\\"), 0);
    ASSERT_TRUE(f.run_build());
    EXPECT_EQ(f.reported_aborted(), c.cancel);
    EXPECT_EQ(f.catalog(), c.cancel
                               ? "previous\r\n"
                               : crlf_lines({"(Dir)C:\\", "(Dir)C:\\ONLY\\",
                                             "(Dir)C:\\ONLY\\DIRS\\",
                                             "(Dir)D:\\", "Xwtemp.Tmp"}));
    EXPECT_FALSE(f.temp_catalog_exists());
    EXPECT_TRUE(std::filesystem::exists(d + "/XWTEMP.TMP"));
  }
}

TEST_F(BuildRunTest, CancelDuringThePauseChangesNothing) {
  // Without files the walk handles no message, so the scripted click is
  // delivered once WM_BUILDSTART has returned: during the pause.
  make_dirs(f.host("ONLY/DIRS"));
  std::string error;
  ASSERT_TRUE(w16::set_input_script("click 220\n", &error)) << error;
  ASSERT_TRUE(f.run_build());
  EXPECT_FALSE(f.reported_aborted());
  EXPECT_EQ(f.catalog(), crlf_lines({"(Dir)C:\\", "(Dir)C:\\ONLY\\",
                                     "(Dir)C:\\ONLY\\DIRS\\"}));
}

TEST_F(BuildRunTest, CloseMessageDuringTheWalkChangesNothing) {
  for (int i = 0; i < 20; ++i)
    write_file(f.host("F" + std::to_string(i) + ".TXT"), "");
  f.on_created = [](HWND progress) { PostMessage(progress, WM_CLOSE, 0, 0); };
  bool alive_at_end = false;
  f.on_done = [&](HWND progress) { alive_at_end = IsWindow(progress); };
  ASSERT_TRUE(f.run_build());
  EXPECT_TRUE(alive_at_end);
  EXPECT_FALSE(f.reported_aborted());
  EXPECT_EQ(build_progress.files_total, 20u);
}

TEST_F(BuildRunTest, FieldsAfterSevenFilesAndNoArchives) {
  for (int i = 1; i <= 7; ++i)
    write_file(f.host("F" + std::to_string(i) + ".TXT"), "");
  std::vector<std::string> seen, refreshed;
  f.on_done = [&](HWND progress) {
    for (int id : {ID_FILES_FIELD, ID_DIRS_FIELD, ID_DRIVE_FIELD, ID_DIR_FIELD,
                   ID_ZIP_FIELD, ID_ARC_FIELD, ID_ZIPS_FIELD, ID_ARCS_FIELD})
      seen.push_back(field(progress, id));
    refresh_progress();
    refreshed.push_back(field(progress, ID_FILES_FIELD));
  };
  ASSERT_TRUE(f.run_build());
  EXPECT_EQ(seen, (std::vector<std::string>{"5", "1", "C", "C:\\", "_", "_",
                                            "0", "0"}));
  EXPECT_EQ(refreshed, std::vector<std::string>{"7"});
  EXPECT_EQ(f.finish_count(), 7u);
}

TEST_F(BuildRunTest, SuspendedDisplayKeepsFieldsButCounts) {
  std::string d = f.map_drive('D', "d");
  for (int i = 1; i <= 6; ++i) write_file(d + "/SUB/F" + std::to_string(i), "");
  f.choose("D");
  f.on_created = [](HWND) { build_progress.display_suspended = 1; };
  std::vector<std::string> seen, refreshed;
  const int fields[] = {ID_FILES_FIELD, ID_DIRS_FIELD, ID_DRIVE_FIELD,
                        ID_DIR_FIELD,   ID_ZIP_FIELD,  ID_ARC_FIELD};
  f.on_done = [&](HWND progress) {
    for (int id : fields) seen.push_back(field(progress, id));
    // As after a restore: every field current, the archive names still at
    // the template's "_" since no archive was shown.
    refresh_progress();
    for (int id : fields) refreshed.push_back(field(progress, id));
  };
  ASSERT_TRUE(f.run_build());
  EXPECT_EQ(seen, (std::vector<std::string>{"0", "0", "C", "\\", "_", "_"}));
  EXPECT_EQ(refreshed,
            (std::vector<std::string>{"6", "2", "D", "D:\\SUB", "_", "_"}));
  EXPECT_EQ(build_progress.files_total, 6u);
  EXPECT_EQ(build_progress.dirs_total, 2u);
  EXPECT_STREQ(build_progress.drive_text, "D");
  EXPECT_STREQ(build_progress.dir_text, "D:\\SUB");
  EXPECT_EQ(f.catalog(), crlf_lines({"(Dir)D:\\", "(Dir)D:\\SUB\\", "F1.",
                                     "F2.", "F3.", "F4.", "F5.", "F6."}));
}

TEST_F(BuildRunTest, LargeDirectoryIsCataloguedWhole) {
  // 5,000 names: more than the first room of dir_names.
  std::vector<std::string> expected = {"(Dir)C:\\"};
  for (int i = 0; i < 5000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "N%05d.TXT", i);
    write_file(f.host(name), "");
    char line[16];
    std::snprintf(line, sizeof line, "N%05d.Txt", i);
    expected.push_back(line);
  }
  ASSERT_TRUE(f.run_build());
  EXPECT_EQ(f.catalog(), crlf_lines(expected));
  EXPECT_EQ(f.finish_count(), 5000u);
}

TEST_F(BuildRunTest, TemporaryCatalogThatCannotBeOpenedBeginsNoRun) {
  // Its directory does not exist; a read-only file of its name exists.
  write_file(f.catalog_dir() + "/XWTEMP.TMP", "kept");
  std::filesystem::permissions(f.catalog_dir() + "/XWTEMP.TMP",
                               std::filesystem::perms::owner_read);
  for (const char* path : {"Y:\\NODIR\\XWTEMP.TMP", "Y:\\XWTEMP.TMP"}) {
    SCOPED_TRACE(path);
    std::strcpy(build_options.temp_catalog_path, path);
    bool created = false;
    f.on_created = [&](HWND) { created = true; };
    EXPECT_FALSE(f.run_build());
    EXPECT_FALSE(created);
    EXPECT_EQ(catalog_stream, nullptr);
  }
  EXPECT_EQ(f.temp_catalog(), "kept");
}

}  // namespace
}  // namespace build_test
