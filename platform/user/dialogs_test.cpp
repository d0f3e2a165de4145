// Tests of dialogs: modal loops and their results, owners disabled, the
// modeless dialog, controls, keyboard handling, destruction from inside a
// handler, the message box.
#include <gtest/gtest.h>

#include <functional>

#include "platform/user/user.h"
#include "platform/user/user_test_support.h"

namespace user_test {
namespace {

using DialogsTest = UserTest;

// Ends the dialog with the command's id on Ok and Cancel.
BOOL end_on_command(HWND d, UINT m, WPARAM wp, LPARAM) {
  if (m == WM_INITDIALOG) return TRUE;
  if (m == WM_COMMAND && (wp == IDOK || wp == IDCANCEL)) {
    EndDialog(d, static_cast<INT16>(wp == IDOK ? 11 : 22));
    return TRUE;
  }
  return FALSE;
}

TEST_F(DialogsTest, UnknownTemplateGivesMinusOne) {
  EXPECT_EQ(DialogBox(1, "NOSUCH", 0, recording_proc), -1);
  EXPECT_EQ(DialogBoxParam(1, "NOSUCH", 0, recording_proc, 5), -1);
  EXPECT_EQ(CreateDialog(1, "NOSUCH", 0, recording_proc), 0);
  EXPECT_TRUE(seen().empty());
}

TEST_F(DialogsTest, EndDialogValueIsTheResultAndParamReachesInit) {
  LPARAM init_param = 0;
  on("MAIN", [&](HWND d, UINT m, WPARAM wp, LPARAM lp) -> BOOL {
    if (m == WM_INITDIALOG) {
      init_param = lp;
      EndDialog(d, 1234);
    }
    return TRUE;
  });
  EXPECT_EQ(DialogBoxParam(1, "MAIN", 0, recording_proc, 0x12345678), 1234);
  EXPECT_EQ(init_param, 0x12345678);
  EXPECT_EQ(w16::find_window("MAIN"), 0);  // gone once the loop ended
  EXPECT_TRUE(w16::window_log().empty());  // ended before it was shown
}

TEST_F(DialogsTest, NestedModalLoopsDisableEachOwnerAndReturnInOrder) {
  std::vector<std::string> trace;
  on("MAIN", [&](HWND d, UINT m, WPARAM wp, LPARAM) -> BOOL {
    if (m == WM_INITDIALOG) return TRUE;
    if (m == WM_COMMAND && wp == kPush) {
      INT16 r = DialogBox(1, "NOTE", d, recording_proc);
      trace.push_back("note " + std::to_string(r));
      trace.push_back(IsWindowEnabled(d) ? "main enabled" : "main disabled");
      EndDialog(d, 7);
      return TRUE;
    }
    return FALSE;
  });
  on("NOTE", [&](HWND d, UINT m, WPARAM wp, LPARAM) -> BOOL {
    if (m == WM_INITDIALOG) {
      HWND main = GetParent(d);
      trace.push_back(IsWindowEnabled(main) ? "main enabled" : "main disabled");
      // The note's own loop does not run yet: the innermost is MAIN's.
      EXPECT_EQ(w16::active_modal_dialog(), main);
      return TRUE;
    }
    if (m == WM_COMMAND && wp == IDOK) {
      EXPECT_EQ(w16::active_modal_dialog(), d);
      EndDialog(d, 3);
      return TRUE;
    }
    return FALSE;
  });
  // click 1 first waits: MAIN's Ok is there but the script's first click
  // goes to the topmost enabled window with a control 1, the note's.
  script("click 30\nclick 1\n");
  EXPECT_EQ(DialogBox(1, "MAIN", 0, recording_proc), 7);
  EXPECT_EQ(trace, (std::vector<std::string>{"main disabled", "note 3",
                                             "main enabled"}));
}

TEST_F(DialogsTest, OwnerDisabledBeforeStaysDisabledAfter) {
  on("MAIN", [&](HWND d, UINT m, WPARAM wp, LPARAM) -> BOOL {
    if (m == WM_INITDIALOG) return TRUE;
    if (m == WM_COMMAND && wp == kPush) {
      HWND progress = CreateDialog(1, "PROGRESS", d, recording_proc);
      EnableWindow(progress, FALSE);
      MessageBox(progress, "text", "caption", MB_OK);
      EXPECT_FALSE(IsWindowEnabled(progress));
      EndDialog(d, 1);
      return TRUE;
    }
    return FALSE;
  });
  script("click 30\nclick 1\n");
  EXPECT_EQ(DialogBox(1, "MAIN", 0, recording_proc), 1);
}

TEST_F(DialogsTest, FocusGoesBackToTheOwnerOfAClosedBox) {
  // A box owned by a modeless dialog over another modeless dialog, as a
  // notice during a build: afterwards the focus is where it was, in the
  // box's owner, not in the other dialog.
  HWND main = CreateDialog(1, "MAIN", 0, recording_proc);
  HWND progress = CreateDialog(1, "PROGRESS", main, recording_proc);
  ASSERT_NE(main, 0);
  ASSERT_NE(progress, 0);
  SetFocus(GetDlgItem(progress, IDCANCEL));
  script("click 1\n");
  EXPECT_EQ(MessageBox(progress, "text", "caption", MB_OK), IDOK);
  EXPECT_EQ(GetFocus(), GetDlgItem(progress, IDCANCEL));
  EXPECT_TRUE(IsWindowEnabled(progress));
}

TEST_F(DialogsTest, DefaultHandlingOfCloseSendsCancel) {
  on("MAIN", end_on_command);
  script("close MAIN\n");
  EXPECT_EQ(DialogBox(1, "MAIN", 0, recording_proc), 22);
}

TEST_F(DialogsTest, CheckBoxesChangeByTheirKind) {
  struct Case {
    int id;
    std::vector<int> after_clicks;  // state after click 1, 2, 3
  };
  const Case cases[] = {
      {kAuto, {1, 0, 1}},
      {kThree, {0, 0, 0}},  // BS_3STATE never changes itself
      {kAuto3, {1, 2, 0}},
  };
  for (const Case& c : cases) {
    w16::reset_user();
    w16::register_module_resources(&test_resources);
    seen().clear();
    std::vector<int> states;
    on("MAIN", [&](HWND d, UINT m, WPARAM wp, LPARAM lp) -> BOOL {
      if (m == WM_INITDIALOG) return TRUE;
      if (m == WM_COMMAND && wp == static_cast<WPARAM>(c.id)) {
        EXPECT_EQ(HIWORD(lp), BN_CLICKED);
        EXPECT_EQ(LOWORD(lp), GetDlgItem(d, c.id));
        states.push_back(static_cast<int>(
            SendMessage(GetDlgItem(d, c.id), BM_GETCHECK, 0, 0)));
        if (states.size() == 3) EndDialog(d, 0);
        return TRUE;
      }
      return FALSE;
    });
    std::string s = "click " + std::to_string(c.id) + "\n";
    script(s + s + s);
    DialogBox(1, "MAIN", 0, recording_proc);
    EXPECT_EQ(states, c.after_clicks) << "control " << c.id;
  }
}

TEST_F(DialogsTest, SetCheckAndGetCheck) {
  HWND d = CreateDialog(1, "MAIN", 0, recording_proc);
  struct Case {
    int id;
    WPARAM set;
    LRESULT got;
  };
  const Case cases[] = {
      {kThree, 2, 2}, {kThree, 1, 1}, {kAuto3, 2, 2},
      {kAuto, 1, 1},  {kAuto, 2, 1},  // a two-state box has no grey
      {kText, 1, 0},                  // not a check box
  };
  for (const Case& c : cases) {
    HWND item = GetDlgItem(d, c.id);
    SendMessage(item, BM_SETCHECK, c.set, 0);
    EXPECT_EQ(SendMessage(item, BM_GETCHECK, 0, 0), c.got) << c.id;
    EXPECT_EQ(w16::check_state(item), c.got) << c.id;
  }
}

TEST_F(DialogsTest, FocusGoesToTheFirstTabStopAndTabsRoundTheStops) {
  std::vector<std::pair<int, int>> commands;  // command, focus
  on("MAIN", [&](HWND d, UINT m, WPARAM wp, LPARAM) -> BOOL {
    if (m == WM_INITDIALOG) return TRUE;
    if (m == WM_COMMAND) {
      commands.push_back({static_cast<int>(wp), GetDlgCtrlID(GetFocus())});
      if (wp == IDCANCEL) EndDialog(d, 0);
      return TRUE;
    }
    return FALSE;
  });
  // Enter on a check box is Ok; the button without a tab stop (30) is
  // passed over, the stops wrap both ways, and Enter on Cancel is Cancel.
  script(
      "key Enter\nkey Tab\nkey Enter\nkey BackTab\nkey BackTab\n"
      "key Tab\nkey Tab\nkey Enter\nkey BackTab\nkey BackTab\nkey Enter\n");
  DialogBox(1, "MAIN", 0, recording_proc);
  EXPECT_EQ(commands, (std::vector<std::pair<int, int>>{{IDOK, kAuto},
                                                        {IDOK, kThree},
                                                        {IDOK, kThree},
                                                        {IDCANCEL, IDCANCEL}}));
}

TEST_F(DialogsTest, EnterPressesTheFocusedPushButtonElseTheDefaultElseOk) {
  // MAIN again, with its button 30 made the default push button.
  w16::ControlTemplate controls[std::size(kMainControls)];
  std::copy(std::begin(kMainControls), std::end(kMainControls), controls);
  w16::DialogTemplate with_default = kMain;
  with_default.name = "DEFAULT";
  with_default.controls = controls;
  for (w16::ControlTemplate& c : controls)
    if (c.id == kPush) c.style |= BS_DEFPUSHBUTTON;
  const w16::DialogTemplate* dialogs[] = {&kMain, &with_default};
  const w16::ResourceDirectory resources = {dialogs, 2, nullptr, 0};
  w16::register_module_resources(&resources);
  struct Case {
    const char* dialog;
    int focus;
    int command;
  } cases[] = {
      {"MAIN", kAuto, IDOK},        {"MAIN", kThree, IDOK},
      {"MAIN", kText, IDOK},        {"MAIN", IDOK, IDOK},
      {"MAIN", IDCANCEL, IDCANCEL}, {"MAIN", kPush, kPush},
      {"DEFAULT", kAuto, kPush},    {"DEFAULT", IDCANCEL, IDCANCEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dialog) + " " + std::to_string(c.focus));
    std::vector<int> commands;
    int focus = c.focus;
    on(c.dialog, [&](HWND d, UINT m, WPARAM wp, LPARAM) -> BOOL {
      if (m == WM_INITDIALOG) {
        SetFocus(GetDlgItem(d, focus));
        return FALSE;
      }
      if (m == WM_COMMAND) {
        commands.push_back(static_cast<int>(wp));
        EndDialog(d, 0);
        return TRUE;
      }
      return FALSE;
    });
    script("key Enter\n");
    DialogBox(1, c.dialog, 0, recording_proc);
    EXPECT_EQ(commands, std::vector<int>{c.command});
  }
  w16::register_module_resources(&test_resources);
}

TEST_F(DialogsTest, SpacePressesTheFocusedButtonOrBox) {
  std::vector<int> commands;
  on("MAIN", [&](HWND d, UINT m, WPARAM wp, LPARAM) -> BOOL {
    if (m == WM_INITDIALOG) return TRUE;
    if (m == WM_COMMAND) {
      commands.push_back(wp);
      if (wp == IDCANCEL) EndDialog(d, 0);
      return TRUE;
    }
    return FALSE;
  });
  script("key Space\nkey Tab\nkey Tab\nkey Tab\nkey Tab\nkey Space\n");
  DialogBox(1, "MAIN", 0, recording_proc);
  EXPECT_EQ(commands, (std::vector<int>{kAuto, IDCANCEL}));
  EXPECT_TRUE(w16::window_log().size() >= 2);
}

TEST_F(DialogsTest, ModelessDialogGetsKeysOnlyThroughItsFocusedControl) {
  std::vector<WPARAM> commands;
  on("PROGRESS", [&](HWND d, UINT m, WPARAM wp, LPARAM) -> BOOL {
    if (m == WM_INITDIALOG) return TRUE;
    if (m == WM_COMMAND) commands.push_back(wp);
    return m == WM_COMMAND;
  });
  HWND p = CreateDialog(1, "PROGRESS", 0, recording_proc);
  EXPECT_EQ(GetFocus(), GetDlgItem(p, IDCANCEL));
  script("key Enter\nkey Escape\nkey Space\n");
  MSG m;
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  // Enter and Escape mean nothing to a button; Space presses it.
  EXPECT_EQ(commands, (std::vector<WPARAM>{IDCANCEL}));
}

TEST_F(DialogsTest, EndDialogHidesAModelessDialogUntilDestroyed) {
  HWND p = CreateDialog(1, "PROGRESS", 0, recording_proc);
  ASSERT_TRUE(IsWindowVisible(p));
  EndDialog(p, 1);
  EXPECT_TRUE(IsWindow(p));
  EXPECT_FALSE(IsWindowVisible(p));
  EXPECT_TRUE(DestroyWindow(p));
  EXPECT_FALSE(IsWindow(p));
  EXPECT_FALSE(IsWindow(GetDlgItem(p, IDCANCEL)));
  EXPECT_EQ(
      w16::window_log(),
      (std::vector<std::string>{"show PROGRESS \"\": \"0\"", "hide PROGRESS"}));
}

TEST_F(DialogsTest, ChangesInvalidateAndRepeatsOrDrawingDoNot) {
  HWND d = CreateDialog(1, "MAIN", 0, recording_proc);
  HWND text = GetDlgItem(d, kText);
  HWND box = GetDlgItem(d, kAuto);
  // Everything pending, as a waiting loop sees it: a timer due at once
  // comes after any paint.
  auto paint_pending = [&] {
    MSG m;
    bool painted = false;
    SetTimer(d, 99, 0, nullptr);
    while (GetMessage(&m, 0, 0, 0) &&
           !(m.message == WM_TIMER && m.wParam == 99)) {
      painted = painted || m.message == WM_PAINT;
      DispatchMessage(&m);
    }
    KillTimer(d, 99);
    return painted;
  };
  ASSERT_TRUE(paint_pending());  // a new window is painted once
  struct Case {
    const char* what;
    std::function<void()> change;
    bool paints;
  };
  const Case cases[] = {
      {"new text", [&] { SetDlgItemText(d, kText, "new"); }, true},
      {"same text", [&] { SetDlgItemText(d, kText, "new"); }, false},
      {"check", [&] { SendMessage(box, BM_SETCHECK, 1, 0); }, true},
      {"same check", [&] { SendMessage(box, BM_SETCHECK, 1, 0); }, false},
      {"disable", [&] { EnableWindow(text, FALSE); }, true},
      {"hide control", [&] { ShowWindow(text, SW_HIDE); }, true},
      {"drawing",
       [&] {
         HDC dc = GetDC(d);
         RECT r{0, 0, 4, 4};
         FillRect(dc, &r, GetStockObject(BLACK_BRUSH));
         TextOut(dc, 1, 1, "x", 1);
         ReleaseDC(d, dc);
       },
       false},
      {"invalidate", [&] { InvalidateRect(d, nullptr, TRUE); }, true},
  };
  for (const Case& c : cases) {
    c.change();
    EXPECT_EQ(paint_pending(), c.paints) << c.what;
  }
}

// The program's own pattern: the progress dialog's handler sends a message
// to its owner, whose handler destroys the progress dialog; the progress
// handler then goes on using its (dead) handle.
TEST_F(DialogsTest, DestroyFromInsideTheDialogsOwnSendChainIsSafe) {
  HWND progress = 0;
  bool after_send_ok = false;
  on("MAIN", [&](HWND d, UINT m, WPARAM wp, LPARAM) -> BOOL {
    if (m == WM_INITDIALOG) {
      progress = CreateDialog(1, "PROGRESS", d, recording_proc);
      PostMessage(progress, WM_USER + 1, 0, 0);
      return TRUE;
    }
    if (m == WM_USER + 2) {
      DestroyWindow(progress);
      EndDialog(d, 5);
      return TRUE;
    }
    return FALSE;
  });
  on("PROGRESS", [&](HWND p, UINT m, WPARAM, LPARAM) -> BOOL {
    if (m == WM_USER + 1) {
      SendMessage(GetParent(p), WM_USER + 2, 0, 0);
      SetDlgItemText(p, 201, "after");
      SetTimer(p, 1, 10, nullptr);
      EndDialog(p, 1);
      after_send_ok = !IsWindow(p);
      return TRUE;
    }
    return m == WM_INITDIALOG;
  });
  EXPECT_EQ(DialogBox(1, "MAIN", 0, recording_proc), 5);
  EXPECT_TRUE(after_send_ok);
  EXPECT_EQ(
      messages_of(progress, {WM_PAINT, WM_CTLCOLOR, WM_SETFOCUS, WM_KILLFOCUS}),
      (std::vector<UINT>{WM_INITDIALOG, WM_USER + 1, WM_DESTROY}));
}

TEST_F(DialogsTest, MessageBoxShowsTextAndCaptionAndReturnsOk) {
  script("click 1\n");
  EXPECT_EQ(MessageBox(0, "RI Vizer already running", "VORirevOri",
                       MB_OK | MB_ICONEXCLAMATION),
            IDOK);
  EXPECT_EQ(w16::window_log(),
            (std::vector<std::string>{
                "show MESSAGEBOX \"VORirevOri\": \"RI Vizer already running\"",
                "hide MESSAGEBOX"}));
}

TEST_F(DialogsTest, MessageBoxDrawsTheIconItsStyleNamesLeftOfTheText) {
  struct Case {
    UINT style;
    w16::SystemIcon icon;
  } cases[] = {
      {MB_OK | MB_ICONEXCLAMATION, w16::SystemIcon::Exclamation},
      {MB_ICONHAND, w16::SystemIcon::Hand},
      {MB_ICONQUESTION, w16::SystemIcon::Question},
      {MB_ICONASTERISK, w16::SystemIcon::Asterisk},
      {MB_OK, w16::SystemIcon::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    w16::null_display().clear_records();
    // The wait lets the box be painted before the click ends it.
    script("wait 1\nclick 1\n");
    EXPECT_EQ(MessageBox(0, "Some text", "Caption", c.style), IDOK);
    std::vector<w16::DrawRecord> icons;
    RECT text{};
    for (const w16::DrawRecord& r : w16::null_display().records()) {
      if (r.op != w16::DrawRecord::Op::PaintControl) continue;
      if (r.icon != w16::SystemIcon::None) icons.push_back(r);
      if (r.text == "Some text") text = r.rect;
    }
    if (c.icon == w16::SystemIcon::None) {
      EXPECT_TRUE(icons.empty());
      continue;
    }
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].icon, c.icon);
    EXPECT_EQ(icons[0].text, "");
    EXPECT_LE(icons[0].rect.right, text.left);
    EXPECT_LT(icons[0].rect.top, text.bottom);
  }
}

TEST_F(DialogsTest, ControlTextAndNumbers) {
  HWND d = CreateDialog(1, "MAIN", 0, recording_proc);
  char buffer[6];
  SetDlgItemText(d, kText, "a longer text");
  EXPECT_EQ(GetDlgItemText(d, kText, buffer, sizeof buffer), 5);
  EXPECT_STREQ(buffer, "a lon");
  struct Case {
    DWORD value;
    BOOL is_signed;
    const char* text;
  };
  const Case cases[] = {{0, FALSE, "0"},
                        {70000, FALSE, "70000"},
                        {0xFFFFFFFF, FALSE, "4294967295"},
                        {0xFFFFFFFF, TRUE, "-1"},
                        {0x80000000, TRUE, "-2147483648"},
                        {0x80000000, FALSE, "2147483648"},
                        {1234567, TRUE, "1234567"}};
  for (const Case& c : cases) {
    SetDlgItemInt(d, kText, c.value, c.is_signed);
    EXPECT_EQ(w16::window_text(GetDlgItem(d, kText)), c.text);
  }
}

TEST_F(DialogsTest, MessageSequenceOfAModalDialogOverItsOwner) {
  HWND main = 0, note = 0;
  on("MAIN", [&](HWND d, UINT m, WPARAM wp, LPARAM) -> BOOL {
    if (m == WM_INITDIALOG) {
      main = d;
      PostMessage(d, WM_USER, 0, 0);
    }
    if (m == WM_USER) DialogBox(1, "NOTE", d, recording_proc);
    if (m == WM_COMMAND && wp == IDCANCEL) EndDialog(d, 2);
    return m == WM_INITDIALOG || m == WM_USER || m == WM_COMMAND;
  });
  on("NOTE", [&](HWND d, UINT m, WPARAM wp, LPARAM) -> BOOL {
    if (m == WM_INITDIALOG) note = d;
    if (m == WM_COMMAND && wp == IDOK) EndDialog(d, 1);
    return m == WM_INITDIALOG || m == WM_COMMAND;
  });
  // Input comes before painting: the waits let the windows be painted.
  script("wait 1\nkey Enter\nwait 1\nkey Escape\n");
  EXPECT_EQ(DialogBox(1, "MAIN", 0, recording_proc), 2);
  const std::vector<UINT> skip = {WM_CTLCOLOR};
  // MAIN: its posted message comes before any paint and runs the note,
  // which disables MAIN (a change, so MAIN is painted again while the note
  // waits) and enables it again (painted once more before Escape).
  EXPECT_EQ(messages_of(main, skip),
            (std::vector<UINT>{WM_INITDIALOG, WM_USER, WM_ENABLE, WM_PAINT,
                               WM_ENABLE, WM_PAINT, WM_COMMAND, WM_DESTROY}));
  // The note: made with the focus on its Ok, painted, Enter = Ok, gone.
  EXPECT_EQ(
      messages_of(note, skip),
      (std::vector<UINT>{WM_INITDIALOG, WM_PAINT, WM_COMMAND, WM_DESTROY}));
}

TEST_F(DialogsTest, BrushesAreMadeFreedAndMadeAgain) {
  EXPECT_FALSE(DeleteObject(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(GetStockObject(99), 0);
  HBRUSH a = CreateSolidBrush(RGB(1, 2, 3));
  ASSERT_NE(a, 0);
  EXPECT_TRUE(DeleteObject(a));
  EXPECT_FALSE(DeleteObject(a));  // twice is once too many
  // A program that makes and frees a brush for every paint never runs out.
  for (int i = 0; i < 70000; ++i) {
    HBRUSH b = CreateSolidBrush(RGB(4, 5, 6));
    ASSERT_NE(b, 0) << i;
    ASSERT_TRUE(DeleteObject(b));
  }
}

}  // namespace
}  // namespace user_test
