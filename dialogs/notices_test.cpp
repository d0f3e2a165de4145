// The dialog runner, DEFAULTDLG and the two notices, run modally on the
// headless display with scripted input and a manual clock.
#include "dialogs/notices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/run_dialog.h"
#include "platform/user/user.h"
#include "resources/control_ids.h"
#include "testing/user_fixture.h"

namespace {

using shell_test::UserFixture;

// What a wrapped procedure saw.
struct Seen {
  std::vector<int> commands;   // WM_COMMAND word parameters, in order
  std::string text_at_init;    // control 302 right after WM_INITDIALOG
  std::string text_at_end;     // control 302 at the first WM_TIMER/command
  std::uint64_t timer_at = 0;  // the clock at the first WM_TIMER
  HWND dialog = 0;
};
Seen seen;
DLGPROC inner = nullptr;
UserFixture* fixture = nullptr;

std::string text_302(HWND dialog) {
  return w16::window_text(GetDlgItem(dialog, ID_NOTICE_TEXT));
}

BOOL spy(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  seen.dialog = dialog;
  if (message == WM_PAINT) fixture->mark_paint(dialog);
  if (message == WM_COMMAND) {
    seen.commands.push_back(wparam);
    if (seen.text_at_end.empty()) seen.text_at_end = text_302(dialog);
  }
  if (message == WM_TIMER && seen.timer_at == 0) {
    seen.timer_at = w16::now_ms();
    seen.text_at_end = text_302(dialog);
  }
  const BOOL result = inner(dialog, message, wparam, lparam);
  if (message == WM_INITDIALOG) seen.text_at_init = text_302(dialog);
  return result;
}

class NoticeTest : public UserFixture {
 protected:
  void SetUp() override {
    UserFixture::SetUp();
    seen = {};
    fixture = this;
  }
  INT16 run(const char* template_name, DLGPROC proc, const char* text) {
    inner = proc;
    return run_dialog(7, template_name, 0, spy, text);
  }
};

TEST_F(NoticeTest, DefaultProcedureEndsWithOkOrCancel) {
  struct Case {
    const char* script;
    INT16 result;
  } cases[] = {
      {"click 1\n", 1},
      {"key Enter\n", 1},
      {"key Escape\n", 2},
      {"close ERROR_BOX_OK\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    fresh_user();
    script(c.script);
    EXPECT_EQ(run_dialog(7, "ERROR_BOX_OK", 0, nullptr, nullptr), c.result);
  }
}

TEST_F(NoticeTest, DefaultProcedureLeavesOtherCommandsAlone) {
  EXPECT_EQ(DEFAULTDLG(0, WM_COMMAND, 129, 0), 0);
  EXPECT_EQ(DEFAULTDLG(0, WM_INITDIALOG, 0, 0), 1);
  EXPECT_EQ(DEFAULTDLG(0, WM_PAINT, 0, 0), 0);
}

TEST_F(NoticeTest, UnknownTemplateGivesMinusOne) {
  EXPECT_EQ(run_dialog(7, "NO_SUCH_DIALOG", 0, nullptr, nullptr), -1);
  EXPECT_EQ(run_dialog(7, "NO_SUCH_DIALOG", 0, ERRORBOXDLG, "text"), -1);
  // The failed run leaves no text behind for the next dialog.
  EXPECT_EQ(dialog_text(1), nullptr);
}

TEST_F(NoticeTest, TimedNoticeShowsItsTextAndEndsAfter1500ms) {
  script("key Enter\nkey Escape\nclick 302\n");
  EXPECT_EQ(run("ERROR_BOX", ERRORBOXDLG, "RiVizer finished - 7 files"), 1);
  EXPECT_EQ(seen.text_at_init, "RiVizer finished - 7 files");
  EXPECT_EQ(seen.text_at_end, "RiVizer finished - 7 files");
  // Enter and Escape arrived as Ok and Cancel and ended nothing.
  EXPECT_EQ(seen.commands, (std::vector<int>{ID_OK, ID_CANCEL}));
  EXPECT_EQ(seen.timer_at, 1500u);
  EXPECT_EQ(w16::now_ms(), 1500u);
  expect_paint_rule(seen.dialog, {ID_NOTICE_TEXT});
}

TEST_F(NoticeTest, OkNoticeIgnoresEscapeAndEndsOnOk) {
  for (const char* ending : {"click 1\n", "key Enter\n"}) {
    SCOPED_TRACE(ending);
    fresh_user();
    seen = {};
    calls_.clear();
    // The wait lets the notice paint before the keys arrive.
    script(std::string("wait 10\nkey Escape\n") + ending);
    EXPECT_EQ(
        run("ERROR_BOX_OK", ERRORBOXDLGOK, "Cannot open temporary data file!"),
        1);
    EXPECT_EQ(seen.text_at_init, "Cannot open temporary data file!");
    EXPECT_EQ(seen.commands, (std::vector<int>{ID_CANCEL, ID_OK}));
    // The Ok button is not framed.
    expect_paint_rule(seen.dialog, {ID_NOTICE_TEXT});
  }
}

TEST_F(NoticeTest, NoTextLeavesTheLineEmpty) {
  script("click 1\n");
  EXPECT_EQ(run("ERROR_BOX_OK", ERRORBOXDLGOK, nullptr), 1);
  EXPECT_EQ(seen.text_at_init, "");
  EXPECT_EQ(dialog_text(0), nullptr);
}

// A notice run from inside another gets its own text, and the outer one's
// text is still there to be had afterwards.
std::string inner_text, outer_text_after;
BOOL outer_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    run_dialog(7, "ERROR_BOX", dialog, ERRORBOXDLG, "inner");
    outer_text_after = dialog_text(lparam) ? dialog_text(lparam) : "(none)";
  }
  return ERRORBOXDLGOK(dialog, message, wparam, lparam);
}
BOOL inner_spy(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  const BOOL result = ERRORBOXDLG(dialog, message, wparam, lparam);
  if (message == WM_INITDIALOG) inner_text = text_302(dialog);
  return result;
}

TEST_F(NoticeTest, NestedDialogsEachGetTheirOwnText) {
  inner_text.clear();
  outer_text_after.clear();
  script("click 1\n");
  inner = outer_proc;
  EXPECT_EQ(run_dialog(7, "ERROR_BOX_OK", 0, spy, "outer"), 1);
  EXPECT_EQ(seen.text_at_init, "outer");
  EXPECT_EQ(outer_text_after, "outer");
  // Replace the inner notice's procedure by its spy for a second round.
  seen = {};
  inner = [](HWND d, UINT m, WPARAM w, LPARAM l) -> BOOL {
    if (m == WM_INITDIALOG) run_dialog(7, "ERROR_BOX", d, inner_spy, "inner");
    return ERRORBOXDLGOK(d, m, w, l);
  };
  script("click 1\n");
  EXPECT_EQ(run_dialog(7, "ERROR_BOX_OK", 0, spy, "outer"), 1);
  EXPECT_EQ(inner_text, "inner");
  EXPECT_EQ(seen.text_at_init, "outer");
}

TEST_F(NoticeTest, ControlColourIsTheLibrarysBrush) {
  const HBRUSH brush = three_d_control_colour(0, 0);
  ASSERT_NE(brush, 0);
  calls_.clear();
  const LPARAM control = MAKELPARAM(12, CTLCOLOR_STATIC);
  for (DLGPROC proc : {ERRORBOXDLG, ERRORBOXDLGOK}) {
    EXPECT_EQ(static_cast<HBRUSH>(proc(5, WM_CTLCOLOR, 77, control)), brush);
  }
  EXPECT_EQ(calls_,
            (std::vector<three_d::Call>{{2, 5, 77, 0, 0}, {2, 5, 77, 0, 0}}));
}

}  // namespace
