// The drive selection dialog, run modally on the headless display with
// drives C: to E: (data) and F: (the catalog's directory) mapped to
// temporary trees.
#include "settings/drives_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/archive_kinds.h"
#include "dialogs/run_dialog.h"
#include "platform/dos/drives.h"
#include "platform/dos/reset.h"
#include "platform/dos/stream.h"
#include "platform/kernel/windows_dir.h"
#include "platform/user/user.h"
#include "resources/control_ids.h"
#include "resources/messages.h"
#include "run/recording.h"
#include "run/run_state.h"
#include "settings/settings.h"
#include "testing/program_run.h"
#include "testing/program_texts.h"
#include "testing/user_fixture.h"

namespace {

using whole_program::file_exists;
using whole_program::make_dirs;
using whole_program::read_file;
using whole_program::TempDir;
using whole_program::write_file;

// The states of boxes 102 to 125 as digits, then "|" and 126, 127, 128.
std::string boxes(HWND dialog) {
  std::string out;
  for (int id = ID_DRIVE_FIRST; id <= ID_SAVE_SETTINGS; ++id) {
    if (id == ID_CATALOG_ZIPS) out += '|';
    out += static_cast<char>('0' + w16::check_state(GetDlgItem(dialog, id)));
  }
  return out;
}
std::string greyed(int count) { return std::string(count, '2'); }

struct Seen {
  HWND dialog = 0;
  std::vector<int> commands;
  std::vector<std::string> after_command;  // boxes() after each command
  std::string at_open;                     // boxes() after WM_INITDIALOG
  WORD class_icon = 0;
  std::vector<std::string> suspension;  // "icon 1", "size 0", ...
};
Seen seen;
shell_test::UserFixture* fixture = nullptr;
// Run by the spy after the dialog has handled WM_INITDIALOG.
void (*after_open)(HWND) = nullptr;

BOOL spy(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  seen.dialog = dialog;
  if (message == WM_PAINT) fixture->mark_paint(dialog);
  const BOOL result = DRIVESDLG(dialog, message, wparam, lparam);
  switch (message) {
    case WM_INITDIALOG:
      seen.at_open = boxes(dialog);
      seen.class_icon = GetClassWord(dialog, GCW_HICON);
      if (after_open) after_open(dialog);
      break;
    case WM_COMMAND:
      seen.commands.push_back(wparam);
      seen.after_command.push_back(boxes(dialog));
      break;
    case WM_ICONERASEBKGND:
      seen.suspension.push_back(
          "icon " + std::to_string(build_progress.display_suspended));
      break;
    case WM_SIZE:
      seen.suspension.push_back(
          "size " + std::to_string(build_progress.display_suspended));
      break;
  }
  return result;
}

class DrivesDialogTest : public shell_test::UserFixture {
 protected:
  void SetUp() override {
    UserFixture::SetUp();
    fixture = this;
    seen = {};
    after_open = nullptr;
    app_instance = 7;
    build_options = {};
    build_progress = {};
    run_phase = RunPhase::idle;
    w16::set_windows_directory(dir_ / "win");
    make_dirs(dir_ / "win");
    w16::reset_drives();
    std::string error;
    for (char letter : std::string("CDEF")) {
      const std::string host = dir_ / std::string(1, letter);
      make_dirs(host);
      ASSERT_TRUE(w16::map_drive(letter, host, &error)) << error;
    }
    write_file(dir_ / "C/A.TXT", "a");
    write_file(dir_ / "C/SUB/B.TXT", "b");
    write_file(dir_ / "D/X.TXT", "x");
    write_file(dir_ / "E/E.TXT", "e");
  }
  void TearDown() override {
    w16::reset_drives();
    w16::set_windows_directory("");
    UserFixture::TearDown();
  }
  std::string ini_path() const { return dir_ / "win/DAVUZOZO.INI"; }
  std::string catalog() const { return read_file(dir_ / "F/NEBRO.DAT"); }
  INT16 run(const std::string& text) {
    script(text);
    if (::testing::Test::HasFatalFailure()) return -99;
    return run_dialog(7, "DIALOGDRIVES", 0, spy, nullptr);
  }
  // The texts of the timed notices shown.
  static std::vector<std::string> notices(const char* template_name) {
    return log_lines(std::string("show ") + template_name + " \"");
  }

  TempDir dir_;
};

// Drive numbers up to F: exist, so C: to F: show their flags and G: to Z:
// are greyed.
constexpr int kMissing = 24 - 4;

TEST_F(DrivesDialogTest, OpensWithTheSavedChoices) {
  const std::string ini =
      "[DavuzOzo]\r\nNebrodir=F:\\\r\n[VuRurEdu]\r\n"
      "Xwsearch=C,E,G\r\ndozips=YES\r\n";
  write_file(ini_path(), ini);
  EXPECT_EQ(run("wait 10\nclick 2\n"), 0);
  EXPECT_EQ(build_options.drive_count, 6);
  // G: was saved, but does not exist: greyed.
  EXPECT_EQ(seen.at_open, "1010" + greyed(kMissing) + "|101");
  EXPECT_EQ(build_progress.main_dialog, seen.dialog);
  EXPECT_NE(seen.class_icon, 0);
  EXPECT_EQ(seen.class_icon, LoadIcon(7, "ICON2"));
  // Cancel stores nothing.
  EXPECT_EQ(read_file(ini_path()), ini);
  std::vector<int> frames;
  for (int id = 101; id <= 129; ++id) frames.push_back(id);
  frames.push_back(ID_OK);
  frames.push_back(ID_CANCEL);
  expect_paint_rule(seen.dialog, frames);
}

TEST_F(DrivesDialogTest, NoSettingsFileTicksEveryExistingDrive) {
  EXPECT_EQ(run("click 2\n"), 0);
  EXPECT_EQ(seen.at_open, "1111" + greyed(kMissing) + "|001");
  EXPECT_FALSE(file_exists(ini_path()));
}

TEST_F(DrivesDialogTest, ClicksTickUntickAndLeaveGreyedBoxesGreyed) {
  write_file(ini_path(), "[VuRurEdu]\r\nXwsearch=C\r\n");
  EXPECT_EQ(run("click 107\nclick 125\nclick 103\nclick 102\nclick 126\n"
                "click 128\nclick 129\nclick 2\n"),
            0);
  const std::string g = greyed(kMissing);
  const std::vector<std::string> expected = {
      "1000" + g + "|001",  // H: greyed stays greyed
      "1000" + g + "|001",  // so does Z:
      "1100" + g + "|001",  // D: ticked
      "0100" + g + "|001",  // C: unticked
      "0100" + g + "|101",  // ZIP listing on
      "0100" + g + "|100",  // Save Settings off
      "0000" + g + "|100",  // Reset Drives: only the existing drives
      "0000" + g + "|100",  // Cancel
  };
  EXPECT_EQ(seen.after_command, expected);
}

TEST_F(DrivesDialogTest, OnlyAClickChangesADriveBox) {
  after_open = [](HWND dialog) {
    SendMessage(dialog, WM_COMMAND, 103,
                MAKELPARAM(GetDlgItem(dialog, 103), 1));
  };
  EXPECT_EQ(run("click 2\n"), 0);
  EXPECT_EQ(seen.after_command.front(), "1111" + greyed(kMissing) + "|001");
}

TEST_F(DrivesDialogTest, EnterPressesTheFocusedButtonElseOk) {
  write_file(ini_path(), "[DavuzOzo]\r\nNebrodir=F:\\\r\n");
  const std::string g = greyed(kMissing);
  struct Case {
    const char* script;  // the focus starts on C's box
    INT16 result;
    std::vector<int> commands;
    bool runs;
  } cases[] = {
      // Back from C: Save Settings, Reset Drives, Cancel.
      {"key BackTab\nkey BackTab\nkey BackTab\nkey Enter\n",
       0,
       {ID_CANCEL},
       false},
      {"key BackTab\nkey BackTab\nkey Enter\nkey Escape\n",
       0,
       {ID_RESET_DRIVES, ID_CANCEL},
       false},
      {"key Enter\n", 1, {ID_OK}, true},
      {"key Tab\nkey Tab\nkey Enter\n", 1, {ID_OK}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    fresh_user();
    seen = {};
    build_progress = {};
    run_phase = RunPhase::idle;
    EXPECT_EQ(run(c.script), c.result);
    EXPECT_EQ(seen.commands, c.commands);
    EXPECT_EQ(log_lines("show NBROBUILD").size(), c.runs ? 1u : 0u);
    if (c.commands.front() == ID_RESET_DRIVES) {
      EXPECT_EQ(seen.after_command.front(), "0000" + g + "|001");
    }
  }
}

TEST_F(DrivesDialogTest, CloseEndsLikeCancel) {
  EXPECT_EQ(run("close DIALOGDRIVES\n"), 0);
  EXPECT_EQ(seen.commands, (std::vector<int>{ID_CANCEL}));
  EXPECT_FALSE(file_exists(ini_path()));
  EXPECT_TRUE(notices("ERROR_BOX").empty());
}

TEST_F(DrivesDialogTest, FailedBeginShowsTheNoticeAndSavesNothing) {
  const std::string cases[] = {
      "Q:\\NOWHERE",                   // no such drive
      "F:\\MISSING",                   // no such directory
      "F:\\" + std::string(100, 'L'),  // too long for a path
  };
  for (const std::string& dir : cases) {
    SCOPED_TRACE(dir);
    fresh_user();
    seen = {};
    run_phase = RunPhase::idle;  // a program runs once
    const std::string ini =
        "[DavuzOzo]\r\nNebrodir=" + dir + "\r\n[VuRurEdu]\r\nXwsearch=C\r\n";
    write_file(ini_path(), ini);
    // E: ticked, then Ok; the second Ok is the notice's.
    EXPECT_EQ(run("click 104\nclick 1\nclick 1\n"), 1);
    EXPECT_EQ(notices("ERROR_BOX_OK"),
              (std::vector<std::string>{
                  "show ERROR_BOX_OK \"\": " +
                  testing_support::logged(CANNOT_OPEN_TEMP_TEXT)}));
    EXPECT_EQ(read_file(ini_path()), ini);
    // Nothing was read from the boxes either.
    EXPECT_EQ(build_options.drive_flags[2], 0);
    EXPECT_TRUE(log_lines("show NBROBUILD").empty());
  }
}

// Whole runs: Ok begins the build; the finish notice ends the dialog.
TEST_F(DrivesDialogTest, RunSavesTheChoicesWithGreyedDrivesLeftOut) {
  write_file(ini_path(),
             "[DavuzOzo]\r\nNebrodir=F:\r\n[VuRurEdu]\r\nXwsearch=C,D\r\n");
  EXPECT_EQ(run("click 104\nclick 1\n"), 1);
  EXPECT_EQ(
      notices("ERROR_BOX"),
      (std::vector<std::string>{"show ERROR_BOX \"\": " +
                                testing_support::logged(testing_support::filled(
                                    FINISHED_FORMAT, 4u))}));
  EXPECT_EQ(read_file(ini_path()),
            "[DavuzOzo]\r\nNebrodir=F:\r\n[VuRurEdu]\r\nXwsearch=C,D,E\r\n"
            "Dozips=NO\r\nDoarcs=NO\r\n");
  // The greyed boxes stored 2.
  for (int i = 4; i < 24; ++i) EXPECT_EQ(build_options.drive_flags[i], 2);
  EXPECT_EQ(build_options.drive_flags[3], 0);
  EXPECT_TRUE(file_exists(dir_ / "F/NEBRO.DAT"));
}

TEST_F(DrivesDialogTest, RunWithSaveSettingsUntickedWritesNothing) {
  const std::string ini = "[DavuzOzo]\r\nNebrodir=F:\\\r\n";
  write_file(ini_path(), ini);
  EXPECT_EQ(run("click 128\nclick 1\n"), 1);
  EXPECT_EQ(notices("ERROR_BOX").size(), 1u);
  EXPECT_EQ(read_file(ini_path()), ini);
}

TEST_F(DrivesDialogTest, OkAndCancelDuringARun) {
  write_file(ini_path(),
             "[DavuzOzo]\r\nNebrodir=F:\\\r\n[VuRurEdu]\r\nXwsearch=C,D,E\r\n");
  // Enough files that a click lands while the drives are walked.
  for (int i = 0; i < 30; ++i)
    write_file(dir_ / ("D/F" + std::to_string(i) + ".TXT"), "f");
  const std::string finished =
      "show ERROR_BOX \"\": " +
      testing_support::logged(testing_support::filled(FINISHED_FORMAT, 34u));
  const std::string aborted =
      "show ERROR_BOX \"\": " + testing_support::logged(ABORTED_TEXT);
  struct Case {
    const char* script;
    std::string notice;
  } cases[] = {
      {"click 1\n", finished},
      // A second Ok while the drives are walked begins no second run.
      {"click 1\nclick 1\n", finished},
      // Cancel (or closing) while the drives are walked stops the run.
      {"click 1\nclick 2\n", aborted},
      {"click 1\nclose DIALOGDRIVES\n", aborted},
      // In the second after the walk the run stands completed.
      {"click 1\nwait 500\nclick 2\n", finished},
  };
  std::string reference;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    fresh_user();
    build_progress = {};
    run_phase = RunPhase::idle;
    // An aborted run leaves its last names behind; a program runs once.
    dir_name_count = 0;
    write_file(dir_ / "F/NEBRO.DAT", "previous\r\n");
    EXPECT_EQ(run(c.script), 1);
    EXPECT_EQ(notices("ERROR_BOX"), (std::vector<std::string>{c.notice}));
    EXPECT_EQ(log_lines("show NBROBUILD").size(), 1u);
    if (c.notice == aborted) {
      EXPECT_EQ(catalog(), "previous\r\n");
    } else {
      if (reference.empty()) reference = catalog();
      EXPECT_NE(reference, "previous\r\n");
      EXPECT_EQ(catalog(), reference);
    }
  }
}

TEST_F(DrivesDialogTest, WithoutAProgressDialogCancelStillEnds) {
  // The module's resources less the progress dialog.
  const w16::DialogTemplate* dialogs[] = {
      w16::find_dialog_template("DIALOGDRIVES"),
      w16::find_dialog_template("ERROR_BOX"),
      w16::find_dialog_template("ERROR_BOX_OK")};
  const w16::ResourceDirectory without = {dialogs, 3, module_resources.icons,
                                          module_resources.icon_count};
  w16::register_module_resources(&without);
  write_file(ini_path(), "[DavuzOzo]\r\nNebrodir=F:\\\r\n");
  // The second Ok begins nothing; Cancel ends the dialog.
  EXPECT_EQ(run("click 1\nclick 1\nclick 2\n"), 0);
  w16::register_module_resources(&module_resources);
  // The run that never started keeps its catalog open until the end.
  w16::close_all_streams();
  EXPECT_EQ(seen.commands, (std::vector<int>{ID_OK, ID_OK, ID_CANCEL}));
  EXPECT_TRUE(notices("ERROR_BOX").empty());
  EXPECT_TRUE(notices("ERROR_BOX_OK").empty());
}

// The finish notice straight from WM_BUILDDONE, with the counters set.
struct Outcome {
  std::uint32_t files, zip_members, arc_members;
  std::uint16_t aborted;
  std::uint32_t shown;  // the count that the finish notice shows
};
Outcome outcome;

TEST_F(DrivesDialogTest, FinishNoticeCountsEveryEntryUnsigned) {
  const Outcome cases[] = {
      {7, 10, 0, 0, 17},
      {0, 0, 0, 0, 0},
      {65535, 1, 0, 0, 65536},
      {70000, 3, 5, 0, 70008},
      {4000000000u, 0, 0, 0, 4000000000u},
      {3, 0, 0, 1, 0},  // aborted: no count
  };
  for (const Outcome& c : cases) {
    const std::string text =
        c.aborted != 0 ? std::string(ABORTED_TEXT)
                       : testing_support::filled(FINISHED_FORMAT, c.shown);
    SCOPED_TRACE(text);
    fresh_user();
    outcome = c;
    after_open = [](HWND dialog) {
      build_progress.files_total = outcome.files;
      build_progress.archives[ZIP_ARCHIVES].members_total = outcome.zip_members;
      build_progress.archives[ARC_ARCHIVES].members_total = outcome.arc_members;
      build_progress.abort_requested = outcome.aborted;
      PostMessage(dialog, WM_BUILDDONE, 0, 0);
    };
    EXPECT_EQ(run(""), 1);
    EXPECT_EQ(notices("ERROR_BOX"),
              (std::vector<std::string>{"show ERROR_BOX \"\": " +
                                        testing_support::logged(text)}));
  }
}

TEST_F(DrivesDialogTest, MinimisingSuspendsTheProgressDisplay) {
  EXPECT_EQ(run("minimize DIALOGDRIVES\nwait 10\nrestore DIALOGDRIVES\n"
                "click 2\n"),
            0);
  ASSERT_FALSE(seen.suspension.empty());
  EXPECT_EQ(seen.suspension.back(), "size 0");
  bool suspended_while_iconic = false;
  for (const std::string& s : seen.suspension)
    if (s == "icon 1") suspended_while_iconic = true;
  EXPECT_TRUE(suspended_while_iconic);
}

TEST_F(DrivesDialogTest, ControlColourIsTheLibrarysBrush) {
  const HBRUSH brush = three_d_control_colour(0, 0);
  calls_.clear();
  EXPECT_EQ(static_cast<HBRUSH>(
                DRIVESDLG(5, WM_CTLCOLOR, 77, MAKELPARAM(12, CTLCOLOR_BTN))),
            brush);
  EXPECT_EQ(calls_, (std::vector<three_d::Call>{{2, 5, 77, 0, 0}}));
}

TEST_F(DrivesDialogTest, EntryRunsTheDriveDialog) {
  script("click 2\n");
  EXPECT_EQ(WinMain(7, 0, "", 1), 0);
  EXPECT_EQ(log_lines("show DIALOGDRIVES").size(), 1u);
  EXPECT_TRUE(log_lines("show MESSAGEBOX").empty());
}

}  // namespace
