// run_fixture.cpp: the shared fixture of the build run's tests.
#include "testing/run_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "dialogs/run_dialog.h"
#include "platform/dos/drives.h"
#include "platform/dos/reset.h"
#include "platform/dos/stream.h"
#include "platform/host/write_budget.h"
#include "platform/resource.h"
#include "platform/user/user.h"
#include "resources/messages.h"
#include "run/progress_dialog.h"
#include "run/recording.h"
#include "run/run_options.h"
#include "run/run_state.h"

namespace build_test {
namespace {

RunFixture* current = nullptr;

// The stand-in for the drive dialog: a plain dialog of its own.
const w16::ControlTemplate kStandInControls[] = {
    {1, w16::ControlClass::Button, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, "Ok",
     10, 10, 40, 14},
};
const w16::DialogTemplate kStandIn = {"TESTDRIVES",
                                      WS_POPUP | WS_VISIBLE | DS_MODALFRAME,
                                      "Stand-in",
                                      "",
                                      8,
                                      0,
                                      0,
                                      300,
                                      200,
                                      kStandInControls,
                                      1};

std::vector<const w16::DialogTemplate*> dialogs;
w16::ResourceDirectory resources;

void register_resources() {
  dialogs.assign(module_resources.dialogs,
                 module_resources.dialogs + module_resources.dialog_count);
  dialogs.push_back(&kStandIn);
  // Taken after the push_back, which may move the vector's buffer and leave an earlier data()
  // pointer dangling.
  resources = {dialogs.data(), static_cast<int>(dialogs.size()),
               module_resources.icons, module_resources.icon_count};
  w16::register_module_resources(&resources);
}

// ASSERT_TRUE needs a function that returns void, which neither a constructor nor map_drive is. A
// failure leaves only this helper; the caller goes on.
void map_or_fail(char letter, const std::string& dir) {
  std::string error;
  ASSERT_TRUE(w16::map_drive(letter, dir, &error)) << error;
}

}  // namespace

RunFixture::RunFixture() {
  current = this;
  root_ = temp / "c";
  catalog_dir_ = temp / "y";
  whole_program::make_dirs(root_);
  whole_program::make_dirs(catalog_dir_);
  w16::reset_user();
  w16::reset_drives();
  // Follows reset_user, which forgets the manual clock.
  w16::use_manual_clock(true);
  w16::fail_writes_after(-1);
  register_resources();
  if (app_instance == 0) app_instance = 1;
  map_or_fail('C', root_);
  map_or_fail('Y', catalog_dir_);
  dos::setdisk(3);

  build_progress = BuildProgress{};
  run_phase = RunPhase::idle;
  dir_name_count = 0;
  catalog_stream = nullptr;
  build_options = BuildOptions{};
  std::strcpy(build_options.catalog_path, "Y:\\NEBRO.DAT");
  std::strcpy(build_options.temp_catalog_path, "Y:\\XWTEMP.TMP");
  // Comes after build_options is cleared, since it fills in the drive flags and count there.
  choose("C");
}

// The member temp is destroyed only after this body, so the streams are closed and the drives
// unmapped first.
RunFixture::~RunFixture() {
  w16::fail_writes_after(-1);
  w16::close_all_streams();
  catalog_stream = nullptr;
  w16::reset_user();
  w16::reset_drives();
  current = nullptr;
}

// Leaves drive_count and the flags as they were; call choose afterwards to bring them up to date.
std::string RunFixture::map_drive(char letter, const std::string& name) {
  std::string dir = temp / name;
  whole_program::make_dirs(dir);
  map_or_fail(letter, dir);
  return dir;
}

void RunFixture::choose(const std::string& letters) {
  int current_drive = dos::getdisk();
  // Selecting the drive that is already current changes nothing; the call is made for the drive
  // count it returns.
  build_options.drive_count =
      static_cast<std::uint16_t>(dos::setdisk(current_drive));
  for (int i = 0; i < 24; ++i) build_options.drive_flags[i] = 0;
  // Flag 0 is C, so "CE" sets flags 0 and 2. Letters must be capitals from C to Z, as the index is
  // not checked.
  for (char letter : letters) build_options.drive_flags[letter - 'C'] = 1;
  for (auto& on : build_options.catalog_archives) on = 1;
}

std::string RunFixture::catalog() const {
  return whole_program::read_file(catalog_dir_ + "/NEBRO.DAT");
}
std::string RunFixture::temp_catalog() const {
  return whole_program::read_file(catalog_dir_ + "/XWTEMP.TMP");
}
bool RunFixture::catalog_exists() const {
  return std::filesystem::exists(catalog_dir_ + "/NEBRO.DAT");
}
bool RunFixture::temp_catalog_exists() const {
  return std::filesystem::exists(catalog_dir_ + "/XWTEMP.TMP");
}
void RunFixture::set_catalog(const std::string& content) const {
  whole_program::write_file(catalog_dir_ + "/NEBRO.DAT", content);
}

BOOL RunFixture::stand_in_proc(HWND dialog, UINT message, WPARAM wparam,
                               LPARAM lparam) {
  RunFixture& self = *current;
  switch (message) {
    case WM_INITDIALOG: {
      build_progress.main_dialog = dialog;
      if (!begin_run()) {
        EndDialog(dialog, 1);
        return 1;
      }
      HWND progress = CreateDialog(app_instance, "NBROBUILD", dialog, BUILDDLG);
      // EXPECT, because ASSERT cannot be used in a function that returns a value; the test below
      // then ends the dialog so that run_build returns.
      EXPECT_NE(progress, 0);
      if (progress == 0) {
        EndDialog(dialog, 1);
        return 1;
      }
      if (self.on_created) self.on_created(progress);
      return 1;
    }
    case WM_BUILDDONE:
      self.build_done_ = true;
      // Outcome is saved before on_done and the teardown can change it.
      self.reported_aborted_ = build_progress.abort_requested != 0;
      self.finish_count_ = ::finish_count();
      if (self.on_done) self.on_done(build_progress.progress_dialog);
      DestroyWindow(build_progress.progress_dialog);
      EndDialog(dialog, 0);
      return 1;
    default:
      return 0;
  }
}

// Blocks until the procedure calls EndDialog: 0 after WM_BUILDDONE, 1 when the start failed. Only
// build_done_ is cleared here, so after a failed start the other two results still hold the
// previous run's values.
bool RunFixture::run_build() {
  build_done_ = false;
  INT16 result = DialogBox(app_instance, "TESTDRIVES", 0, stand_in_proc);
  return result == 0;
}

std::string field(HWND dialog, int id) {
  return w16::window_text(GetDlgItem(dialog, id));
}

std::string crlf_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

}  // namespace build_test
