// recording_test.cpp: the two callbacks on their own, against a live
// progress dialog whose run is not started: counting, the fields, the
// message handled per file, and Cancel during a file.
#include "run/recording.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "catalog/archive_kinds.h"
#include "dialogs/run_dialog.h"
#include "platform/user/user.h"
#include "resources/control_ids.h"
#include "resources/messages.h"
#include "run/progress_dialog.h"
#include "run/run_state.h"
#include "testing/run_fixture.h"
#include "testing/three_d_record.h"

namespace build_test {
namespace {

// Every test starts with the run begun and a live dialog, but calls the callbacks itself instead
// of walking a tree. begin_run succeeds only from the idle phase, so the run must be idle again
// each time SetUp is entered.
class RecordingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(begin_run());
    progress = CreateDialog(app_instance, "NBROBUILD", 0, BUILDDLG);
    ASSERT_NE(progress, 0);
    // Take the run's start message away unhandled; handle the rest.
    MSG message;
    // The queue has to be empty when a test starts: on_file handles one pending message per call,
    // so a leftover would be handled in place of the message the test posts.
    while (PeekMessage(&message, 0, 0, 0, PM_REMOVE)) {
      if (message.message == WM_BUILDSTART) continue;
      TranslateMessage(&message);
      DispatchMessage(&message);
    }
  }
  void TearDown() override {
    // The stream is already null when the test read the catalog through closed_catalog; the check
    // prevents a second close.
    if (catalog_stream != nullptr) dos::fclose(catalog_stream);
    catalog_stream = nullptr;
  }
  INT16 file(const char* name) {
    find_record entry{};
    std::strcpy(entry.name, name);
    return on_file(&entry);
  }
  // Closing comes first because the stream is fully buffered: short output may still sit in
  // catalog_buffer and be absent from the file. Nothing can be recorded to the catalog after this
  // call.
  std::string closed_catalog() {
    dos::fclose(catalog_stream);
    catalog_stream = nullptr;
    return f.temp_catalog();
  }
  RunFixture f;
  HWND progress = 0;
};

// 65534 plus six files is 65540, where a 16-bit counter would show 4. The sixth file also lands on
// a multiple of five, so the field is up to date without a refresh. One directory on top of 65535
// gives 65536 instead of 0.
TEST_F(RecordingTest, CountsDoNotWrapAt16Bits) {
  build_progress.files_total = 65534;
  build_progress.dirs_total = 65535;
  for (int i = 0; i < 6; ++i) EXPECT_EQ(file("A.TXT"), 0);
  EXPECT_EQ(build_progress.files_total, 65540u);
  EXPECT_EQ(field(progress, ID_FILES_FIELD), "65540");
  on_directory(1, "C:\\");
  EXPECT_EQ(build_progress.dirs_total, 65536u);
  EXPECT_EQ(field(progress, ID_DIRS_FIELD), "65536");
}

TEST_F(RecordingTest, FilesFieldAtEveryFifthFile) {
  std::vector<std::string> shown;
  for (int i = 0; i < 11; ++i) {
    file("A.TXT");
    shown.push_back(field(progress, ID_FILES_FIELD));
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"0", "0", "0", "0", "5", "5", "5",
                                             "5", "5", "10", "10"}));
  // An explicit refresh shows the count between multiples of five, here 11 while the field still
  // reads 10.
  refresh_progress();
  EXPECT_EQ(field(progress, ID_FILES_FIELD), "11");
  // The same name met eleven times gives eleven entries; duplicates are kept.
  EXPECT_EQ(dir_name_count, 11u);
}

// Code 2 neither counts nor flushes, so the name gathered before it is still waiting and the
// catalog is still empty.
TEST_F(RecordingTest, ExitCallChangesNothing) {
  file("A.TXT");
  on_directory(2, "C:\\SUB");
  EXPECT_EQ(build_progress.dirs_total, 0u);
  EXPECT_EQ(dir_name_count, 1u);
  EXPECT_EQ(field(progress, ID_DIR_FIELD), "\\");
  EXPECT_EQ(closed_catalog(), "");
}

TEST_F(RecordingTest, DirectoryLinesEndInOneBackslash) {
  on_directory(1, "C:\\");
  file("B.TXT");
  file("A");
  on_directory(1, "C:\\DOS\\BIN");
  EXPECT_EQ(dir_name_count, 0u);
  EXPECT_EQ(field(progress, ID_DIR_FIELD), "C:\\DOS\\BIN");
  EXPECT_STREQ(build_progress.dir_text, "C:\\DOS\\BIN");
  EXPECT_EQ(field(progress, ID_DIRS_FIELD), "2");
  EXPECT_EQ(closed_catalog(),
            crlf_lines({"(Dir)C:\\", "A.", "B.Txt", "(Dir)C:\\DOS\\BIN\\"}));
}

TEST_F(RecordingTest, LongPathIsWrittenWholeAndShownCut) {
  // 3 + 28 * 9 - 1 = 254 characters: dir_text keeps its first 79.
  std::string path = "C:\\";
  // The first component adds no backslash because the path already ends in the root's.
  for (int i = 0; i < 28; ++i) path += (i ? "\\" : "") + std::string(8, 'D');
  on_directory(1, path.c_str());
  // dir_text has 80 bytes, terminator included. The catalog line must therefore come from the path
  // itself, not from this shortened copy.
  EXPECT_EQ(std::string(build_progress.dir_text), path.substr(0, 79));
  EXPECT_EQ(closed_catalog(), "(Dir)" + path + "\\\r\n");
}

TEST_F(RecordingTest, CancelHandledDuringAFileStillRecordsIt) {
  // request_stop sets abort_requested only while walking; in another phase the Cancel would be
  // ignored.
  run_phase = RunPhase::walking;
  PostMessage(progress, WM_COMMAND, ID_BUILD_CANCEL, 0);
  EXPECT_EQ(file("LAST.TXT"), -1);
  EXPECT_EQ(build_progress.abort_requested, 1);
  EXPECT_EQ(build_progress.files_total, 1u);
  ASSERT_EQ(dir_name_count, 1u);
  // The gathered name is held with its base padded to eight characters, so LAST is followed by
  // four spaces.
  EXPECT_STREQ(dir_names.slot(0)->text, "LAST    .TXT");
}

// The WM_NULL uses up the first file's single message, leaving the Cancel for the second. Draining
// the whole queue per file would make the first call return -1 already.
TEST_F(RecordingTest, OneMessageIsHandledPerFile) {
  run_phase = RunPhase::walking;
  PostMessage(progress, WM_NULL, 0, 0);
  PostMessage(progress, WM_COMMAND, ID_BUILD_CANCEL, 0);
  EXPECT_EQ(file("A.TXT"), 0) << "the first message is not the Cancel";
  EXPECT_EQ(file("B.TXT"), -1);
}

// The progress dialog's own handling, on the same live dialog.
using ProgressDialogTest = RecordingTest;

// Once the phase is pausing there is no walk to stop, so Cancel leaves the flag at 0, and WM_CLOSE
// neither destroys nor hides the dialog.
TEST_F(ProgressDialogTest, CancelAfterTheWalkChangesNothing) {
  run_phase = RunPhase::pausing;
  SendMessage(progress, WM_COMMAND, ID_BUILD_CANCEL, 0);
  EXPECT_EQ(build_progress.abort_requested, 0);
  SendMessage(progress, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(progress));
  EXPECT_TRUE(IsWindowVisible(progress));
}

TEST_F(ProgressDialogTest, InitialisingResetsTheRunsCounters) {
  build_progress = BuildProgress{};
  build_progress.files_total = 9;
  build_progress.dirs_total = 9;
  build_progress.archives[ZIP_ARCHIVES].members_total = 9;
  build_progress.archives[ARC_ARCHIVES].members_total = 9;
  build_progress.archives[ZIP_ARCHIVES].files = 4;
  build_progress.abort_requested = 1;
  EXPECT_EQ(BUILDDLG(progress, WM_INITDIALOG, 0, 0), 1);
  EXPECT_EQ(build_progress.files_total, 0u);
  EXPECT_EQ(build_progress.dirs_total, 0u);
  EXPECT_EQ(build_progress.archives[ZIP_ARCHIVES].members_total, 0u);
  EXPECT_EQ(build_progress.archives[ARC_ARCHIVES].members_total, 0u);
  EXPECT_EQ(build_progress.abort_requested, 0);
  EXPECT_EQ(build_progress.archives[ZIP_ARCHIVES].files, 4u)
      << "kept for the program's life";
  EXPECT_EQ(build_progress.progress_dialog, progress);
  EXPECT_EQ(run_phase, RunPhase::walking);
  // SetUp removed the start message of the dialog's creation, so the one found here was posted by
  // the direct WM_INITDIALOG call above.
  MSG message;
  ASSERT_TRUE(PeekMessage(&message, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.hwnd, progress);
  EXPECT_EQ(message.message, WM_BUILDSTART);
}

// WM_PAINT returns 0, which leaves the painting to the default handling, and posts WM_DRAW3D; the
// frames are drawn when that later message is handled, on top of the painted face.
TEST_F(ProgressDialogTest, PaintRuleFramesTheFieldsAfterTheFace) {
  EXPECT_EQ(BUILDDLG(progress, WM_PAINT, 0, 0), 0);
  MSG message;
  ASSERT_TRUE(PeekMessage(&message, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, WM_DRAW3D);
  testing_support::ThreeDRecord record;
  EXPECT_EQ(BUILDDLG(progress, WM_DRAW3D, 0, 0), 1);
  std::vector<int> fields;
  for (int id = 201; id <= 216; ++id) fields.push_back(id);
  EXPECT_EQ(record.calls(),
            testing_support::paint_rule_calls(progress, fields));
}

// The refresh fills the fields even with display_suspended set. The count 40000 exceeds 32767, so
// a signed 16-bit conversion would show a negative number.
TEST_F(ProgressDialogTest, RefreshShowsEveryFieldFromTheRecord) {
  build_progress.files_total = 7;
  build_progress.dirs_total = 3;
  build_progress.archives[ZIP_ARCHIVES].files = 40000;
  build_progress.archives[ARC_ARCHIVES].files = 2;
  std::strcpy(build_progress.drive_text, "E");
  std::strcpy(build_progress.dir_text, "E:\\X");
  std::strcpy(build_progress.archives[ZIP_ARCHIVES].text, "A.Zip");
  std::strcpy(build_progress.archives[ARC_ARCHIVES].text, "B.Arc");
  build_progress.display_suspended = 1;
  refresh_progress();
  std::vector<std::string> seen;
  // The field ids lie two apart, and the loop reads them in id order, which the expected list
  // follows.
  for (int id = ID_DRIVE_FIELD; id <= ID_ARCS_FIELD; id += 2)
    seen.push_back(field(progress, id));
  EXPECT_EQ(seen, (std::vector<std::string>{"E", "E:\\X", "7", "3", "A.Zip",
                                            "B.Arc", "40000", "2"}));
}

}  // namespace
}  // namespace build_test
