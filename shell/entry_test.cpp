// The entry: a second copy only shows the refusal.
#include <gtest/gtest.h>

#include "dialogs/run_dialog.h"
#include "testing/program_texts.h"
#include "testing/user_fixture.h"

namespace {

// Calls WinMain directly with a nonzero previous instance and checks, through the window log, that
// it shows one message box and returns.
class EntryTest : public shell_test::UserFixture {};

TEST_F(EntryTest, SecondInstanceShowsTheRefusalAndReturnsZero) {
  w16::open_window_log("", nullptr);
  script("click 1\n");
  EXPECT_EQ(WinMain(9, 4, "", 1), 0);
  // WinMain stores the handle before it tests `previous`, so it is set even on refusal.
  EXPECT_EQ(app_instance, 9);
  const auto shown = log_lines("show ");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "show MESSAGEBOX " +
                          testing_support::logged(ALREADY_RUNNING_CAPTION) +
                          ": " + testing_support::logged(ALREADY_RUNNING_TEXT));
  EXPECT_EQ(w16::last_message_box_style(), MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace
