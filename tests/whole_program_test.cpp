// Whole-program tests: the real binary, headless, on fixture trees, driven by
// scripted input and judged by its files, its window log and its exit status.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testing/archive_bytes.h"
#include "testing/program_run.h"
#include "testing/program_texts.h"

namespace whole_program {
namespace {

using testing_support::before_value;
using testing_support::filled;
using testing_support::headless_line;
using testing_support::logged;

// Seven files, two of them ZIP archives with ten members in all.
void make_seven_file_tree(const std::string& root) {
  write_file(root + "/NOTES.DOC", "notes");
  write_file(root + "/ONE.ZIP", testing_support::zip_bytes({{"A.TXT", "a"},
                                                            {"B.TXT", "b"},
                                                            {"DOCS/C.TXT", "c"},
                                                            {"E.EXE", "e"}}));
  write_file(root + "/README.TXT", "read me");
  write_file(root + "/SUB/TWO.ZIP",
             testing_support::zip_bytes({{"M1.TXT", "1"},
                                         {"M2.TXT", "2"},
                                         {"M3.TXT", "3"},
                                         {"M4.TXT", "4"},
                                         {"M5.TXT", "5"},
                                         {"M6.TXT", "6"}}));
  write_file(root + "/SUB/X.DAT", "x");
  write_file(root + "/SUB/Y", "y");
  write_file(root + "/SUB/Z.C", "z");
}

const char kSevenFileCatalog[] =
    "(Dir)C:\\\r\n"
    "(AorZ)One.Zip\r\n"
    "A.Txt\r\n"
    "B.Txt\r\n"
    "C.Txt\r\n"
    "E.Exe\r\n"
    "(EndAorZ)\r\n"
    "Notes.Doc\r\n"
    "One.Zip\r\n"
    "Readme.Txt\r\n"
    "(Dir)C:\\SUB\\\r\n"
    "(AorZ)Two.Zip\r\n"
    "M1.Txt\r\n"
    "M2.Txt\r\n"
    "M3.Txt\r\n"
    "M4.Txt\r\n"
    "M5.Txt\r\n"
    "M6.Txt\r\n"
    "(EndAorZ)\r\n"
    "Two.Zip\r\n"
    "X.Dat\r\n"
    "Y.\r\n"
    "Z.C\r\n";

const char kSettingsCatalogOnD[] =
    "[DavuzOzo]\r\n"
    "Nebrodir=D:\\\r\n"
    "[VuRurEdu]\r\n"
    "Xwsearch=C\r\n"
    "dozips=YES\r\n"
    "doarcs=NO\r\n";

// C: is the tree, D: holds the catalog; the settings choose C: with ZIPs.
class WholeProgramTest : public ProgramTest {};

TEST_F(WholeProgramTest, CompletedRunWritesTheCatalogAndReportsTheTrueCount) {
  make_seven_file_tree(tree);
  write_file(settings_path(), kSettingsCatalogOnD);
  write_file(catalog(), "previous\r\n");

  RunResult r = program.run("click 1\n");

  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(read_file(catalog()), kSevenFileCatalog);
  EXPECT_FALSE(file_exists(temp_catalog()));
  EXPECT_TRUE(log_has(r.log, logged(filled(FINISHED_FORMAT, 17u))))
      << ::testing::PrintToString(r.log);
  // Nobody sees a headless run: the notice is on stderr too.
  EXPECT_EQ(r.err, headless_line(filled(FINISHED_FORMAT, 17u)));
  EXPECT_FALSE(find_show(r.log, "DIALOGDRIVES").empty());
  EXPECT_FALSE(find_show(r.log, "NBROBUILD").empty());
}

TEST_F(WholeProgramTest, CancelDuringTheWalkKeepsThePreviousCatalog) {
  // The progress dialog's Cancel (220) and the drive dialog's (2), each
  // delivered at the walk's first file.
  for (const char* cancel : {"click 220\n", "click 2\n"}) {
    SCOPED_TRACE(cancel);
    make_seven_file_tree(tree);
    write_file(settings_path(), kSettingsCatalogOnD);
    write_file(catalog(), "previous catalog\r\n");

    RunResult r = program.run(std::string("click 1\n") + cancel);

    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(read_file(catalog()), "previous catalog\r\n");
    EXPECT_FALSE(file_exists(temp_catalog()));
    EXPECT_TRUE(log_has(r.log, logged(ABORTED_TEXT)))
        << ::testing::PrintToString(r.log);
    EXPECT_EQ(r.err, headless_line(ABORTED_TEXT));
    EXPECT_FALSE(log_has(r.log, before_value(FINISHED_FORMAT)));
  }
}

TEST_F(WholeProgramTest, CancelDuringTheOneSecondPauseChangesNothing) {
  make_seven_file_tree(tree);
  write_file(settings_path(), kSettingsCatalogOnD);
  write_file(catalog(), "previous\r\n");

  RunResult r = program.run("click 1\nwait 400\nclick 220\n");

  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(read_file(catalog()), kSevenFileCatalog);
  EXPECT_TRUE(log_has(r.log, logged(filled(FINISHED_FORMAT, 17u))))
      << ::testing::PrintToString(r.log);
}

TEST_F(WholeProgramTest,
       MinimisedDialogSuspendsTheFieldsAndRestoreRefreshesThem) {
  make_seven_file_tree(tree);
  write_file(settings_path(), kSettingsCatalogOnD);

  // Minimised at the first file, restored during the one-second pause.
  RunResult r = program.run(
      "click 1\nminimize DIALOGDRIVES\nwait 300\nrestore DIALOGDRIVES\n");

  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(read_file(catalog()), kSevenFileCatalog);
  // Without the refresh on restore, Total Files would still show 5 (it is
  // written at every fifth file). The last picture of the progress dialog
  // holds the current counts: 7 files; 2 directories, 2 ZIP files and 0 ARC
  // files (208, 214, 216 come last in template order). The texts are the
  // current ones too, although nothing was written while minimised.
  std::string last_progress;
  for (const auto& line : r.log)
    if (line.rfind("show NBROBUILD", 0) == 0) last_progress = line;
  EXPECT_NE(last_progress.find("\"Total Files\" \"7\""), std::string::npos)
      << last_progress;
  EXPECT_NE(last_progress.find("\"Total Arcs\" \"2\" \"2\" \"0\""),
            std::string::npos)
      << last_progress;
  EXPECT_NE(last_progress.find(
                "\"Zip File  -->\" \"TWO.ZIP\" \"Arc File  -->\" \"_\""),
            std::string::npos)
      << last_progress;
}

TEST_F(WholeProgramTest, RunEndingWhileMinimisedShowsAndLogsItsNotice) {
  make_seven_file_tree(tree);
  write_file(settings_path(), kSettingsCatalogOnD);

  RunResult r = program.run("click 1\nminimize DIALOGDRIVES\n");

  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(read_file(catalog()), kSevenFileCatalog);
  EXPECT_TRUE(log_has(
      r.log, "show ERROR_BOX \"\": " + logged(filled(FINISHED_FORMAT, 17u))))
      << ::testing::PrintToString(r.log);
  // Shown, so a batch run says it too.
  EXPECT_NE(r.err.find(headless_line(filled(FINISHED_FORMAT, 17u))),
            std::string::npos)
      << r.err;
}

TEST_F(WholeProgramTest, RestoreGivesTheFocusBackToTheDriveBoxThatHadIt) {
  make_seven_file_tree(tree);
  write_file(settings_path(), kSettingsCatalogOnD);

  // Tab puts the focus on D's box; after minimise and restore, Space ticks
  // it and Enter is Ok, which saves C and D.
  RunResult r = program.run(
      "key Tab\nminimize DIALOGDRIVES\nrestore DIALOGDRIVES\nkey Space\n"
      "key Enter\n");

  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_NE(read_file(settings_path()).find("Xwsearch=C,D\r\n"),
            std::string::npos)
      << read_file(settings_path());
}

TEST_F(WholeProgramTest, TemporaryCatalogThatCannotBeCreatedRunsNothing) {
  enum class Temp { kNone, kReadOnly, kLinkToFile, kDanglingLink };
  struct Case {
    const char* name;
    std::string settings;
    Temp temp;
  };
  const std::string long_dir = "D:\\" + std::string(95, 'A');
  const std::string on_d =
      "[DavuzOzo]\r\nNebrodir=D:\\\r\n[VuRurEdu]\r\nXwsearch=C\r\n";
  const Case cases[] = {
      {"missing directory",
       "[DavuzOzo]\r\nNebrodir=D:\\MISSING\r\n[VuRurEdu]\r\nXwsearch=C\r\n",
       Temp::kNone},
      {"read-only file of its name", on_d, Temp::kReadOnly},
      {"directory too long for the paths",
       "[DavuzOzo]\r\nNebrodir=" + long_dir +
           "\r\n[VuRurEdu]\r\nXwsearch=C\r\n",
       Temp::kNone},
      // A link planted at its name is never written through.
      {"link to a file outside", on_d, Temp::kLinkToFile},
      {"dangling link", on_d, Temp::kDanglingLink},
  };
  const std::string outside = dir / "outside.txt";
  const std::string nowhere = dir / "nowhere.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make_seven_file_tree(tree);
    write_file(settings_path(), c.settings);
    write_file(catalog(), "previous\r\n");
    write_file(outside, "someone's file\n");
    if (c.temp == Temp::kReadOnly) {
      write_file(temp_catalog(), "read only\r\n");
      ::chmod(temp_catalog().c_str(), 0444);
    }
    if (c.temp == Temp::kLinkToFile || c.temp == Temp::kDanglingLink) {
      ASSERT_EQ(::symlink(c.temp == Temp::kLinkToFile ? outside.c_str()
                                                      : nowhere.c_str(),
                          temp_catalog().c_str()),
                0);
    }

    RunResult r = program.run("click 1\nclick 1\n");

    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_TRUE(log_has(r.log, logged(CANNOT_OPEN_TEMP_TEXT)))
        << ::testing::PrintToString(r.log);
    EXPECT_EQ(r.err, headless_line(CANNOT_OPEN_TEMP_TEXT));
    EXPECT_EQ(read_file(outside), "someone's file\n");
    EXPECT_FALSE(file_exists(nowhere));
    struct stat st;
    ASSERT_EQ(::lstat(catalog().c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_NE(find_show(r.log, "ERROR_BOX_OK"), "");
    EXPECT_EQ(find_show(r.log, "NBROBUILD"), "");
    EXPECT_EQ(read_file(settings_path()), c.settings);  // nothing saved
    EXPECT_EQ(read_file(catalog()), "previous\r\n");
    if (c.temp == Temp::kReadOnly) {
      EXPECT_EQ(read_file(temp_catalog()), "read only\r\n");
      ::chmod(temp_catalog().c_str(), 0644);
    }
    ::unlink(temp_catalog().c_str());
  }
}

TEST_F(WholeProgramTest, SettingsFileKeepsEveryOtherLineByteForByte) {
  const std::string before =
      "; the companion program's settings\r\n"
      "[DavuzOzo]\r\n"
      "Nebrodir=D:\\\r\n"
      "Other=kept\r\n"
      "\r\n"
      "[VuRurEdu]\r\n"
      "Xwsearch=C\r\n"
      "dozips=NO\r\n"
      "doarcs=NO\r\n"
      "; trailing comment\r\n"
      "[Elsewhere]\r\n"
      "dozips=untouched\r\n";
  write_file(settings_path(), before);

  // Unchanged choices: the file stays as it was, byte for byte.
  RunResult r = program.run("click 1\n");
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(read_file(settings_path()), before);

  // Ticking Catalog Zip Files changes that one value only.
  r = program.run("click 126\nclick 1\n");
  EXPECT_EQ(r.exit_status, 0) << r.err;
  std::string after = before;
  after.replace(after.find("dozips=NO"), 9, "dozips=YES");
  EXPECT_EQ(read_file(settings_path()), after);
}

// A settings file that exists but cannot be read whole (a read error that
// passes, a file too large, a FIFO, a directory) is never written over:
// the run says so on stderr, once, and goes on with the defaults (the
// catalog in C:\ then; a read that fails after Nebrodir was read leaves it
// read).
TEST_F(WholeProgramTest, ASettingsFileThatCannotBeReadIsNeverWrittenOver) {
  enum class Kind { kReadError, kTooLarge, kFifo, kDirectory };
  const struct {
    const char* what;
    Kind kind;
    const char* reason;
    bool catalog_on_d;
  } cases[] = {
      {"a read error that passes", Kind::kReadError, "Input/output error",
       true},
      {"a file over 32 MiB", Kind::kTooLarge,
       "larger than a settings file can be", false},
      {"a FIFO", Kind::kFifo, "not a regular file", false},
      {"a directory", Kind::kDirectory, "not a regular file", false},
  };
  const std::string shim = VURUREDU_IO_ERROR_SHIM;
  make_seven_file_tree(tree);
  const std::string large =
      kSettingsCatalogOnD + std::string((32 << 20) + 1, ';');
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ::unlink(settings_path().c_str());
    ::rmdir(settings_path().c_str());
    ::unlink((tree + "/NEBRO.DAT").c_str());
    ::unlink(catalog().c_str());
    program.env.clear();
    std::string before;
    switch (c.kind) {
      case Kind::kReadError:
        if (::access(shim.c_str(), R_OK) != 0) {
          ADD_FAILURE() << "no shim " << shim;
          continue;
        }
        before = kSettingsCatalogOnD;
        program.env = {{"LD_PRELOAD", shim},
                       {"IO_ERROR_SHIM_READ_ONCE", "DAVUZOZO.INI"},
                       // The read of the key of ZIP files.
                       {"IO_ERROR_SHIM_READ_AT", "5"},
                       {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
        break;
      case Kind::kTooLarge:
        before = large;
        break;
      case Kind::kFifo:
        ASSERT_EQ(::mkfifo(settings_path().c_str(), 0644), 0);
        break;
      case Kind::kDirectory:
        make_dirs(settings_path());
        break;
    }
    if (!before.empty()) write_file(settings_path(), before);

    RunResult r = program.run("click 1\n");

    EXPECT_EQ(r.exit_status, 0) << r.err;
    const std::string message = "vururedu: " + settings_path() + ": " +
                                c.reason +
                                "; the defaults are used and the file is "
                                "left as it is\n";
    EXPECT_EQ(r.err.find(message), 0u) << r.err;
    EXPECT_EQ(r.err.find("the defaults are used", message.size()),
              std::string::npos)
        << r.err;
    struct stat st;
    ASSERT_EQ(::lstat(settings_path().c_str(), &st), 0);
    if (c.kind == Kind::kFifo) {
      EXPECT_TRUE(S_ISFIFO(st.st_mode));
    }
    if (c.kind == Kind::kDirectory) {
      EXPECT_TRUE(S_ISDIR(st.st_mode));
    }
    if (!before.empty()) {
      EXPECT_TRUE(read_file(settings_path()) == before);
    }
    EXPECT_TRUE(file_exists(c.catalog_on_d ? catalog() : tree + "/NEBRO.DAT"));
  }
}

TEST_F(WholeProgramTest, SaveSettingsUntickedWritesNothing) {
  // No settings file: the catalog goes to C:\ (the default directory), and
  // unticking Save Settings leaves no settings file behind.
  RunResult r = program.run("click 128\nclick 1\n");
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_FALSE(file_exists(settings_path()));
  EXPECT_TRUE(file_exists(tree + "/NEBRO.DAT"));
}

TEST_F(WholeProgramTest, NoSettingsFileChoosesEveryDriveAndSavesTheChoices) {
  RunResult r = program.run("click 1\n");
  EXPECT_EQ(r.exit_status, 0) << r.err;
  const std::string saved = read_file(settings_path());
  EXPECT_NE(saved.find("Dozips=NO\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Doarcs=NO\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Xwsearch=C,D\r\n"), std::string::npos) << saved;
}

TEST_F(WholeProgramTest, TwentyDriveListIsSavedAndReadBackWhole) {
  std::string all;
  for (char letter = 'C'; letter < 'C' + 20; ++letter) {
    const std::string d = dir / (std::string("drive") + letter);
    make_dirs(d);
    program.drives[letter] = d;
    all += std::string(all.empty() ? "" : ",") + letter;
  }
  write_file(settings_path(), "[DavuzOzo]\r\nNebrodir=D:\\\r\n");

  RunResult r = program.run("click 1\n");  // no list yet: every drive
  ASSERT_EQ(r.exit_status, 0) << r.err;
  ASSERT_NE(read_file(settings_path()).find("Xwsearch=" + all + "\r\n"),
            std::string::npos);

  r = program.run("click 1\n");  // read back whole, saved again whole
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_NE(read_file(settings_path()).find("Xwsearch=" + all + "\r\n"),
            std::string::npos)
      << read_file(settings_path());
}

TEST_F(WholeProgramTest, GreyedDriveIsLeftOutOfTheSavedList) {
  // E: is chosen in the file but does not exist; clicking F: keeps it greyed.
  write_file(settings_path(),
             "[DavuzOzo]\r\nNebrodir=D:\\\r\n[VuRurEdu]\r\nXwsearch=C,E\r\n");
  RunResult r = program.run("click 107\nclick 1\n");
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_NE(read_file(settings_path()).find("Xwsearch=C\r\n"),
            std::string::npos)
      << read_file(settings_path());
}

TEST_F(WholeProgramTest, CloseOnTheDriveDialogEndsLikeCancel) {
  write_file(settings_path(), kSettingsCatalogOnD);
  RunResult r = program.run("close DIALOGDRIVES\n");
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(find_show(r.log, "NBROBUILD"), "");
  EXPECT_FALSE(file_exists(catalog()));
  EXPECT_EQ(read_file(settings_path()), kSettingsCatalogOnD);
}

TEST_F(WholeProgramTest, CloseOnTheProgressDialogChangesNothing) {
  make_seven_file_tree(tree);
  write_file(settings_path(), kSettingsCatalogOnD);
  RunResult r = program.run("click 1\nclose NBROBUILD\n");
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(read_file(catalog()), kSevenFileCatalog);
  EXPECT_TRUE(log_has(r.log, logged(filled(FINISHED_FORMAT, 17u))));
}

TEST_F(WholeProgramTest, BuildWithoutArchivesLeavesTheArchiveFieldsAlone) {
  write_file(tree + "/A.TXT", "a");
  write_file(tree + "/B.TXT", "b");
  write_file(settings_path(), kSettingsCatalogOnD);
  RunResult r = program.run("click 1\n");
  EXPECT_EQ(r.exit_status, 0) << r.err;
  std::string last_progress;
  for (const auto& line : r.log)
    if (line.rfind("show NBROBUILD", 0) == 0) last_progress = line;
  // Template texts of 210, 212 (\"_\") and 214, 216 (\"0\") are still there.
  size_t underscores = 0, pos = 0;
  while ((pos = last_progress.find("\"_\"", pos)) != std::string::npos) {
    ++underscores;
    ++pos;
  }
  EXPECT_EQ(underscores, 2u) << last_progress;
}

TEST_F(WholeProgramTest, WriteFailureOfTheNameLinesEndsWithStatusOne) {
  // A thousand names: the first 4096-byte block goes out while the names of
  // the root are written, and that write fails.
  for (int i = 0; i < 1000; ++i)
    write_file(tree + "/F" + std::to_string(i) + ".TXT", "");
  const std::string settings =
      "[DavuzOzo]\r\nNebrodir=D:\\\r\n[VuRurEdu]\r\nXwsearch=C\r\n";
  write_file(settings_path(), settings);
  write_file(catalog(), "previous\r\n");
  program.env["W16_FAIL_WRITES_AFTER"] = "0";

  RunResult r = program.run("click 128\nclick 1\n");

  EXPECT_EQ(r.exit_status, 1) << r.err;
  EXPECT_EQ(r.out, std::string(WRITE_FAILURE_TEXT) + "\n");
  EXPECT_EQ(read_file(catalog()), "previous\r\n");
  EXPECT_TRUE(file_exists(temp_catalog()));
  EXPECT_EQ(read_file(settings_path()), settings);
}

TEST_F(WholeProgramTest, SecondInstanceIsRefused) {
  write_file(settings_path(), kSettingsCatalogOnD);
  // The first instance waits in its drive dialog, its script used up, and
  // is held at its message about that.
  HeldRun first(program, "");
  EXPECT_TRUE(wait_for_instance_lock(program.home));
  RunResult second = program.run("click 1\n");
  first.release();
  EXPECT_EQ(second.exit_status, 0) << second.err;
  EXPECT_TRUE(log_has(second.log, "show MESSAGEBOX"))
      << ::testing::PrintToString(second.log);
  EXPECT_TRUE(log_has(second.log, ALREADY_RUNNING_TEXT));
  EXPECT_EQ(second.err, headless_line(ALREADY_RUNNING_TEXT));
  EXPECT_EQ(find_show(second.log, "DIALOGDRIVES"), "");
}

// Two copies started at the same moment: the lock lets exactly one run, and
// the other says why it does not.
TEST_F(WholeProgramTest, TwoCopiesStartedTogetherRunExactlyOne) {
  write_file(settings_path(), kSettingsCatalogOnD);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // Each is held at its first line on stderr: the one that runs at its
    // finish notice (its lock still held), the other at its refusal. Ok
    // ends either once let go.
    std::optional<HeldRun> copies[2];
    for (auto& copy : copies) copy.emplace(program, "click 1\n");
    for (auto& copy : copies) {
      EXPECT_TRUE(copy->wait_for_log({"show ERROR_BOX", "show MESSAGEBOX"}))
          << ::testing::PrintToString(copy->log());
    }
    int ran = 0, refused = 0;
    for (auto& copy : copies) {
      RunResult r = copy->release();
      EXPECT_EQ(r.exit_status, 0) << r.err;
      if (log_has(r.log, "show DIALOGDRIVES")) ++ran;
      if (r.err == headless_line(ALREADY_RUNNING_TEXT)) ++refused;
    }
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(refused, 1);
  }
}

TEST_F(WholeProgramTest, InvalidArchiveIsReportedOnStderrAndPassedOver) {
  write_file(tree + "/BAD.ZIP", "this is no archive");
  write_file(tree + "/GOOD.TXT", "text");
  write_file(settings_path(), kSettingsCatalogOnD);
  RunResult r = program.run("click 1\nclick 1\n");
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.err, headless_line(filled(ZIP_BYPASS_FORMAT, "BAD.ZIP")) +
                       headless_line(filled(FINISHED_FORMAT, 2u)));
}

// Nobody waits for a headless run: its timed notices, the pause before the
// finish notice and a script's waits take no time, and yet come in the
// order they would in real time.
TEST_F(WholeProgramTest, HeadlessRunsLeapOverWaitsInTheirRealTimeOrder) {
  // Twelve notices of 1.5 s each, the 1 s pause and the finish notice.
  std::string bypassed;
  for (int i = 1; i <= 12; ++i) {
    const std::string name = filled("NOTZIP%02d.ZIP", i);
    write_file(tree + "/" + name, "no archive");
    bypassed += headless_line(filled(ZIP_BYPASS_FORMAT, name.c_str()));
  }
  write_file(settings_path(), kSettingsCatalogOnD);
  struct Case {
    const char* script;
    std::string err;
  };
  const Case cases[] = {
      // A day's wait in the drive dialog, then the whole run.
      {"wait 86400000\nclick 1\n",
       bypassed + headless_line(filled(FINISHED_FORMAT, 12u))},
      // The wait ends while the first notice is up; the Cancel waits for
      // it to end, and the walk stops after the next file's notice.
      {"click 1\nwait 1400\nclick 220\n",
       headless_line(filled(ZIP_BYPASS_FORMAT, "NOTZIP01.ZIP")) +
           headless_line(filled(ZIP_BYPASS_FORMAT, "NOTZIP02.ZIP")) +
           headless_line(ABORTED_TEXT)},
      // The wait ends in the eleventh notice: the twelfth is the last.
      {"click 1\nwait 16000\nclick 220\n",
       bypassed + headless_line(ABORTED_TEXT)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // Far more than the work takes, far less than the waits: a run that
    // sleeps through them is killed and fails.
    Program::Started run = program.start(c.script, {}, -1);
    ASSERT_GT(run.pid, 0);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      siginfo_t ended{};
      ::waitid(P_PID, static_cast<id_t>(run.pid), &ended,
               WEXITED | WNOHANG | WNOWAIT);
      if (ended.si_pid != 0 || std::chrono::steady_clock::now() >= deadline)
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(run.pid, SIGKILL);
    RunResult r = Program::finish(run);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, c.err);
  }
}
}  // namespace
}  // namespace whole_program
