// Tests of scripted input as USER delivers it: events that wait for their
// target, waits, stalls; and of minimising and restoring.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/host/clock.h"
#include "platform/user/user.h"
#include "platform/user/user_test_support.h"

namespace user_test {
namespace {

using InputTest = UserTest;

// Runs `run` and gives the reason of the Stalled it throws, or "(no stall)" when it returns, so
// that a test compares both outcomes as plain strings. Any other exception passes through.
std::string stall_reason(const std::function<void()>& run) {
  try {
    run();
  } catch (const Stalled& s) {
    return s.reason;
  }
  return "(no stall)";
}

TEST_F(InputTest, ClickWaitsForAWindowThatHasTheControl) {
  // MAIN has no control 40; the note that a timer opens has. The click
  // waits until then, and the manual clock runs to the timer meanwhile.
  bool note_done = false;
  on("MAIN", [&](HWND d, UINT m, WPARAM wp, LPARAM) -> BOOL {
    if (m == WM_INITDIALOG) {
      SetTimer(d, 1, 700, nullptr);
      return TRUE;
    }
    if (m == WM_TIMER) {
      // The timer goes first: the note runs its own message loop inside this handler, and a timer
      // still set could fire there and open a second note.
      KillTimer(d, 1);
      DialogBox(1, "NOTE", d, recording_proc);
      note_done = true;
      EndDialog(d, 9);
      return TRUE;
    }
    return FALSE;
  });
  on("NOTE", [&](HWND d, UINT m, WPARAM wp, LPARAM) -> BOOL {
    // The scripted click reaches the note's button as WM_LBUTTONDOWN and comes here as WM_COMMAND.
    // Ending the note lets the DialogBox call in MAIN's handler return.
    if (m == WM_COMMAND && wp == kGo) EndDialog(d, 1);
    return TRUE;
  });
  script("click 40\n");
  // A stall would throw out of DialogBox and skip the inner check, so the outer comparison is what
  // reports it, with its reason. The 9 comes from MAIN's EndDialog, which runs only after the note
  // is over.
  EXPECT_EQ(stall_reason(
                [] { EXPECT_EQ(DialogBox(1, "MAIN", 0, recording_proc), 9); }),
            "(no stall)");
  EXPECT_TRUE(note_done);
  // The clock went to the timer's due time and no further: the click was ready as soon as the note
  // was up.
  EXPECT_EQ(w16::now_ms(), 700u);
}

TEST_F(InputTest, ClickOnADisabledOwnerWaitsForTheNoticeToEnd) {
  // A timed notice without control 1 sits over MAIN; `click 1` must not
  // reach MAIN's Ok until the notice has gone.
  std::vector<std::string> trace;
  on("MAIN", [&](HWND d, UINT m, WPARAM wp, LPARAM) -> BOOL {
    if (m == WM_INITDIALOG) {
      // Posted, so that the notice opens from MAIN's message loop and not from inside
      // WM_INITDIALOG.
      PostMessage(d, WM_USER, 0, 0);
      return TRUE;
    }
    if (m == WM_USER) {
      // MAIN is disabled while this call runs. click_target then finds control 1 only in a
      // disabled window and sets *blocked, so the event stays at script_next and is tried again at
      // the next look.
      DialogBox(1, "PROGRESS", d, recording_proc);
      trace.push_back("notice over at " + std::to_string(w16::now_ms()));
      return TRUE;
    }
    if (m == WM_COMMAND && wp == IDOK) {
      trace.push_back("ok at " + std::to_string(w16::now_ms()));
      EndDialog(d, 1);
      return TRUE;
    }
    return FALSE;
  });
  on("PROGRESS", [&](HWND d, UINT m, WPARAM, LPARAM) -> BOOL {
    if (m == WM_INITDIALOG) SetTimer(d, 1, 1500, nullptr);
    if (m == WM_TIMER) EndDialog(d, 1);
    return m == WM_INITDIALOG || m == WM_TIMER;
  });
  script("click 1\n");
  EXPECT_EQ(DialogBox(1, "MAIN", 0, recording_proc), 1);
  // Both times are 1500 because the held click can go out as soon as MAIN is enabled again. The
  // notice line comes first, since it is pushed before MAIN's loop can look for input.
  EXPECT_EQ(trace,
            (std::vector<std::string>{"notice over at 1500", "ok at 1500"}));
}

TEST_F(InputTest, WaitLetsTimePassBeforeTheNextEvent) {
  std::uint64_t clicked_at = 0;
  on("MAIN", [&](HWND d, UINT m, WPARAM wp, LPARAM) -> BOOL {
    if (m == WM_COMMAND && wp == IDOK) {
      clicked_at = w16::now_ms();
      EndDialog(d, 1);
    }
    return TRUE;
  });
  // The comment and the empty line make no events. The wait starts at time 0 and sets
  // script_wait_until to 0 + 250; next_input holds the click back until clock_now() reaches that.
  script("# a comment\n\nwait 250\nclick 1\n");
  DialogBox(1, "MAIN", 0, recording_proc);
  EXPECT_EQ(clicked_at, 250u);
}

TEST_F(InputTest, StallsSayWhichEventAndLineCannotBeDelivered) {
  struct Case {
    const char* script;
    std::string reason;
  };
  // Each names the window that waits and its texts: the notice over its
  // disabled owner when one is up.
  const std::string main = " in MAIN \"Main\": \"Label\" \"Centre\"";
  const std::string waits = ", while the program waits for input";
  const Case cases[] = {
      {"\nclick 999\n",
       "script line 2: click 999: no window has control 999" + waits + main},
      {"close NOSUCH\n",
       "script line 1: close NOSUCH: no window from template NOSUCH" + waits +
           main},
      {"click 20\n", "script used up while the program waits for input" + main},
      {"click 30\nclick 1\n",  // 30 opens a notice without a control 1
       "script line 2: click 1: the window with control 1 is disabled" + waits +
           " in PROGRESS \"\": \"0\""},
  };
  for (const Case& c : cases) {
    // The stall of the case before left DialogBox by an exception, with its dialogs still open.
    // Each case therefore starts from a reset USER, and the resources are registered again before
    // a dialog is made.
    w16::reset_user();
    w16::register_module_resources(&test_resources);
    on("MAIN", [&](HWND d, UINT m, WPARAM wp, LPARAM) -> BOOL {
      if (m == WM_COMMAND && wp == kPush) {
        DialogBox(1, "PROGRESS", d, recording_proc);
      }
      return TRUE;
    });
    script(c.script);
    EXPECT_EQ(stall_reason([] { DialogBox(1, "MAIN", 0, recording_proc); }),
              c.reason)
        << c.script;
  }
}

TEST_F(InputTest, PeekMessageSeesTheScriptOnEveryLook) {
  // As a build's per-file dispatch: the first look after the click of Ok
  // already finds the next click.
  HWND d = CreateDialog(1, "MAIN", 0, recording_proc);
  script("click 1\nclick 2\n");
  MSG m;
  // PM_REMOVE is what moves the script on: next_input raises script_next only when `remove` is
  // set. A look without it would find `click 1` again. Neither message is dispatched here, so the
  // second look does not depend on the first click being handled.
  ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.hwnd, GetDlgItem(d, 1));
  ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.hwnd, GetDlgItem(d, 2));
  EXPECT_EQ(m.message, WM_LBUTTONDOWN);
}

TEST_F(InputTest, MinimiseHidesOwnedWindowsAndRestoreBringsThemBack) {
  std::vector<std::string> trace;
  HWND progress = 0;
  on("MAIN", [&](HWND d, UINT m, WPARAM wp, LPARAM lp) -> BOOL {
    switch (m) {
      case WM_INITDIALOG:
        // WM_ICONERASEBKGND comes only to a window whose class has an icon; the test further down
        // without one sees none.
        SetClassWord(d, GCW_HICON, LoadIcon(1, "ICON2"));
        progress = CreateDialog(1, "PROGRESS", d, recording_proc);
        return TRUE;
      case WM_ICONERASEBKGND:
        // Both traces note whether PROGRESS is visible at that moment, which fixes the order:
        // owned windows are already hidden when MAIN hears of the minimise, and already back when
        // it hears of the restore.
        trace.push_back(
            std::string("iconerase iconic=") + (IsIconic(d) ? "1" : "0") +
            " progress visible=" + (IsWindowVisible(progress) ? "1" : "0"));
        return TRUE;
      case WM_SIZE:
        trace.push_back("size " + std::to_string(wp) + " progress visible=" +
                        (IsWindowVisible(progress) ? "1" : "0"));
        return TRUE;
      case WM_COMMAND:
        if (wp == IDCANCEL) EndDialog(d, 0);
        return TRUE;
    }
    return FALSE;
  });
  on("PROGRESS", [&](HWND d, UINT m, WPARAM wp, LPARAM) -> BOOL {
    // PROGRESS was made with CreateDialog and has no modal loop to end, so it is destroyed and not
    // closed with EndDialog.
    if (m == WM_COMMAND && wp == IDCANCEL) DestroyWindow(d);
    return TRUE;
  });
  // The first click 2 hits the progress dialog, above MAIN.
  script("minimize MAIN\nwait 10\nrestore MAIN\nclick 2\nclick 2\n");
  DialogBox(1, "MAIN", 0, recording_proc);
  // In WM_SIZE, wParam 1 is the minimise and 0 the restore. The `wait 10` between them leaves
  // next_input with nothing to give, so the icon's background can be erased before the restore.
  EXPECT_EQ(trace, (std::vector<std::string>{
                       "size 1 progress visible=0",
                       "iconerase iconic=1 progress visible=0",
                       "size 0 progress visible=1",
                   }));
  // PROGRESS is shown twice, by its creation and by the restore, and hidden twice, by the minimise
  // and by the first `click 2`. MAIN turning into an icon and back leaves no line of its own.
  EXPECT_EQ(w16::window_log(),
            (std::vector<std::string>{
                "show MAIN \"Main\": \"Label\" \"Centre\"",
                "show PROGRESS \"\": \"0\"", "hide PROGRESS",
                "show PROGRESS \"\": \"0\"", "hide PROGRESS", "hide MAIN"}));
}

TEST_F(InputTest, WindowMadeWhileItsOwnerIsIconicIsShownAndFocusComesBack) {
  std::vector<std::string> trace;
  on("MAIN", [&](HWND d, UINT m, WPARAM wp, LPARAM) -> BOOL {
    switch (m) {
      case WM_INITDIALOG:
        // Due at 100, inside the script's wait, which runs from 0 to 200. The note is thus opened
        // while MAIN is an icon, and Enter comes only after that.
        SetTimer(d, 1, 100, nullptr);
        return TRUE;
      case WM_TIMER:
        KillTimer(d, 1);
        DialogBox(1, "NOTE", d, recording_proc);
        return TRUE;
      case WM_COMMAND:
        // The focus is read as the command arrives, so the trace shows where the restore had put
        // it when the second Enter was pressed.
        trace.push_back("command " + std::to_string(wp) + " focus " +
                        std::to_string(GetDlgCtrlID(GetFocus())));
        EndDialog(d, 0);
        return TRUE;
    }
    return FALSE;
  });
  on("NOTE", [&](HWND d, UINT m, WPARAM wp, LPARAM) -> BOOL {
    if (m == WM_COMMAND) {
      trace.push_back(std::string("note visible=") +
                      (IsWindowVisible(d) ? "1" : "0") +
                      " owner iconic=" + (IsIconic(GetParent(d)) ? "1" : "0"));
      EndDialog(d, 1);
    }
    return TRUE;
  });
  // The focus is on B's box at the minimise; the note comes up while MAIN
  // is an icon and takes Enter; after the restore B has the focus again.
  script(
      "key Tab\nminimize MAIN\nwait 200\nkey Enter\nrestore MAIN\n"
      "key Enter\n");
  DialogBox(1, "MAIN", 0, recording_proc);
  EXPECT_EQ(trace, (std::vector<std::string>{
                       "note visible=1 owner iconic=1",
                       "command 1 focus " + std::to_string(kThree)}));
  const auto& log = w16::window_log();
  EXPECT_NE(std::find(log.begin(), log.end(), "show NOTE \"\": \"\""),
            log.end());
}

TEST_F(InputTest, RestoreGivesTheFocusBackToAnOwnedWindowsControl) {
  HWND main = CreateDialog(1, "MAIN", 0, recording_proc);
  HWND progress = CreateDialog(1, "PROGRESS", main, recording_proc);
  HWND cancel = GetDlgItem(progress, IDCANCEL);
  // PROGRESS took the focus when it was made. This is the starting point that the restore must
  // bring back.
  ASSERT_EQ(GetFocus(), cancel);
  SendMessage(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  // The control that had the focus is now hidden with its window, so the icon itself holds the
  // focus.
  EXPECT_EQ(GetFocus(), main);
  EXPECT_FALSE(IsWindowVisible(progress));
  SendMessage(main, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_TRUE(IsWindowVisible(progress));
  EXPECT_EQ(GetFocus(), cancel);
  // A window hidden by the program stays hidden through both.
  ShowWindow(progress, SW_HIDE);
  SendMessage(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  SendMessage(main, WM_SYSCOMMAND, SC_RESTORE, 0);
  // The restore shows again only what the minimise hid, and PROGRESS was hidden before that.
  EXPECT_FALSE(IsWindowVisible(progress));
  EXPECT_EQ(GetFocus(), GetDlgItem(main, kAuto));
}

TEST_F(InputTest, NoIconNoIconEraseAndNoMinimiseBoxNoMinimise) {
  HWND main = CreateDialog(1, "MAIN", 0, recording_proc);
  HWND progress = CreateDialog(1, "PROGRESS", 0, recording_proc);
  // Sent straight to the window, past minimize_key_target and its look at WS_MINIMIZEBOX, so it is
  // the handling of WM_SYSCOMMAND that refuses here.
  SendMessage(progress, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_FALSE(IsIconic(progress));  // PROGRESS has no minimise box
  SendMessage(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(IsIconic(main));
  MSG m;
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  // Without this, the loop below would pass just as well if no message had been recorded at all.
  EXPECT_TRUE(messages_of(main, {}).size() > 0);
  for (const Seen& s : seen()) EXPECT_NE(s.message, WM_ICONERASEBKGND);
  ShowWindow(main, SW_RESTORE);
  EXPECT_FALSE(IsIconic(main));
}

TEST_F(InputTest, DefaultPaintAsksEachControlsColourAndUsesTheBrush) {
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  std::vector<std::pair<HWND, WORD>> asked;
  on("NOTE", [&](HWND d, UINT m, WPARAM wp, LPARAM lp) -> BOOL {
    if (m == WM_CTLCOLOR) {
      // lParam carries the control's handle in its low word and the kind of control in its high
      // word.
      asked.push_back({LOWORD(lp), HIWORD(lp)});
      return static_cast<BOOL>(blue);
    }
    // The handler still returns FALSE for WM_PAINT, so the default paint runs. The posted message
    // draws the frame once that paint is over.
    if (m == WM_PAINT) PostMessage(d, WM_USER + 100, 0, 0);
    if (m == WM_USER + 100) {
      HDC dc = GetDC(d);
      RECT r{1, 1, 5, 5};
      FrameEdges(dc, &r, GetStockObject(WHITE_BRUSH),
                 GetStockObject(GRAY_BRUSH));
      ReleaseDC(d, dc);
      EndDialog(d, 1);
      return TRUE;
    }
    return m == WM_INITDIALOG;
  });
  DialogBox(1, "NOTE", 0, recording_proc);
  // The entries are indexed below, so three must exist. More are allowed, as a further paint asks
  // again.
  ASSERT_GE(asked.size(), 3u);
  EXPECT_EQ(asked[0].second, CTLCOLOR_STATIC);
  EXPECT_EQ(asked[1].second, CTLCOLOR_BTN);
  EXPECT_EQ(asked[2].second, CTLCOLOR_BTN);
  using Op = w16::DrawRecord::Op;
  std::vector<Op> ops;
  // While EndPaint is the last entry in `ops`, only a Frame is added, which leaves out a repaint
  // that comes before the frame. The colour checks further down look at every record, also at
  // those left out.
  for (const w16::DrawRecord& r : w16::null_display().records()) {
    // The first paint and what the posted WM_DRAW3D drew after it.
    if (ops.empty() || ops.back() != Op::EndPaint || r.op == Op::Frame) {
      ops.push_back(r.op);
    }
    if (r.op == Op::Fill) {
      EXPECT_EQ(r.colour, RGB(0, 0, 255));
    }
    if (r.op == Op::Frame) {
      EXPECT_EQ(r.colour, RGB(255, 255, 255));
      EXPECT_EQ(r.colour2, RGB(128, 128, 128));
    }
  }
  // Face, then per control its background and the control; the 3-D frame
  // comes after the paint, from the posted message.
  EXPECT_EQ(ops, (std::vector<Op>{Op::BeginPaint, Op::PaintWindow, Op::Fill,
                                  Op::PaintControl, Op::Fill, Op::PaintControl,
                                  Op::Fill, Op::PaintControl, Op::EndPaint,
                                  Op::Frame}));
}

// A display that hands USER hardware input, for hit-testing.
class FakeDisplay : public w16::NullDisplay {
 public:
  // Input still to be read, oldest first. Tests assign or append to it, and read_input takes one
  // event per call until it is empty.
  std::vector<w16::InputEvent> events;
  bool read_input(w16::InputEvent* e) override {
    if (events.empty()) return false;
    *e = events.front();
    events.erase(events.begin());
    return true;
  }
};

TEST_F(InputTest, HardwareClicksHitControlsOfEnabledWindowsOnly) {
  FakeDisplay fake;
  w16::set_display(&fake);
  HWND main = CreateDialog(1, "MAIN", 0, recording_proc);
  RECT ok;
  // Window rectangles are in screen coordinates, as is the position of an input event. hit_click
  // subtracts the client origin itself before it compares with the controls.
  GetWindowRect(GetDlgItem(main, IDOK), &ok);
  RECT box =
      fake.layout(*w16::find_dialog_template("MAIN"), nullptr).minimize_box;
  // Gives the display one click and runs the loop until a timer: the
  // messages that the click became (paints left out).
  auto click = [&](int x, int y) {
    w16::InputEvent e{w16::InputEvent::Kind::Click};
    e.at = {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
    fake.events.push_back(e);
    // The timer ends the loop below even when the click became no message; without it, GetMessage
    // would have nothing to return.
    SetTimer(main, 1, 5, nullptr);
    std::vector<MSG> got;
    MSG m;
    while (GetMessage(&m, 0, 0, 0) && m.message != WM_TIMER) {
      if (m.message != WM_PAINT) got.push_back(m);
      // Dispatching matters: the click on the minimise box turns MAIN into an icon only when its
      // WM_SYSCOMMAND is handled.
      DispatchMessage(&m);
    }
    return got;
  };
  std::vector<MSG> got = click(ok.left + 1, ok.top + 1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].hwnd, GetDlgItem(main, IDOK));
  EXPECT_EQ(got[0].message, WM_LBUTTONDOWN);

  EnableWindow(main, FALSE);
  // Unlike a scripted click, which waits for its window, a hardware click on a disabled window is
  // dropped: it does not turn up after MAIN is enabled again.
  EXPECT_TRUE(click(ok.left + 1, ok.top + 1).empty());
  EnableWindow(main, TRUE);
  EXPECT_TRUE(click(ok.right + 300, ok.top).empty());  // the desktop

  // The left and top edges belong to a rectangle in contains(), the right and bottom ones do not,
  // so this corner is a hit.
  got = click(box.left, box.top);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].message, WM_SYSCOMMAND);
  EXPECT_EQ(got[0].wParam, SC_MINIMIZE);
  EXPECT_TRUE(IsIconic(main));
  w16::set_display(nullptr);
}

// Runs the message loop until a timer of `window` fires (a few ms on the
// manual clock): what `events` became is then handled.
void run_until_timer(HWND window) {
  // The id 99 keeps this timer apart from those that the dialogs set with id 1.
  SetTimer(window, 99, 5, nullptr);
  MSG m;
  while (GetMessage(&m, 0, 0, 0)) {
    // Only this very timer ends the loop, and it is not dispatched, so no dialog handler sees it.
    if (m.message == WM_TIMER && m.hwnd == window && m.wParam == 99) break;
    // IsDialogMessage gets the first look, and what it has handled must not be dispatched a second
    // time.
    if (!IsDialogMessage(w16::active_modal_dialog(), &m)) DispatchMessage(&m);
  }
  KillTimer(window, 99);
}

TEST_F(InputTest, TheMinimiseKeyAndEnterBringAnIconBack) {
  FakeDisplay fake;
  w16::set_display(&fake);
  const w16::InputEvent f9{w16::InputEvent::Kind::Minimize};
  const w16::InputEvent enter = {w16::InputEvent::Kind::Key, VK_RETURN};
  HWND main = CreateDialog(1, "MAIN", 0, recording_proc);
  HWND progress = CreateDialog(1, "PROGRESS", main, recording_proc);
  HWND cancel = GetDlgItem(progress, IDCANCEL);
  ASSERT_EQ(GetFocus(), cancel);
  // The progress dialog has no minimise box: the key minimises its owner.
  for (const w16::InputEvent& again : {f9, enter}) {
    fake.events = {f9};
    run_until_timer(main);
    EXPECT_TRUE(IsIconic(main));
    EXPECT_FALSE(IsWindowVisible(progress));
    EXPECT_EQ(GetFocus(), main);
    // The focus is on MAIN's icon now. F9 becomes SC_RESTORE in system_key_message, because its
    // target is already iconic; Enter goes to the icon as a plain WM_KEYDOWN from key_target.
    fake.events = {again};
    run_until_timer(main);
    EXPECT_FALSE(IsIconic(main)) << (again.kind == f9.kind ? "F9" : "Enter");
    EXPECT_TRUE(IsWindowVisible(progress));
    EXPECT_EQ(GetFocus(), cancel);
  }
  // A disabled icon (its notice is up) stays an icon.
  fake.events = {f9};
  run_until_timer(main);
  EnableWindow(main, FALSE);
  // Both ways back are shut: system_key_message finds its window not usable, and key_target gives
  // nullptr for a disabled window, so neither key becomes a message.
  fake.events = {f9, enter};
  run_until_timer(main);
  EXPECT_TRUE(IsIconic(main));
  w16::set_display(nullptr);
}

TEST_F(InputTest, EnterRestoresAnIconInItsModalLoop) {
  on("MAIN", [&](HWND d, UINT m, WPARAM wp, LPARAM) -> BOOL {
    // The result tells the two outcomes apart: 2 when Enter had restored the window before Escape
    // came, 1 when it was still an icon.
    if (m == WM_COMMAND && wp == IDCANCEL) EndDialog(d, IsIconic(d) ? 1 : 2);
    return m == WM_INITDIALOG;
  });
  script("minimize MAIN\nkey Enter\nkey Escape\n");
  EXPECT_EQ(DialogBox(1, "MAIN", 0, recording_proc), 2);
}

TEST_F(InputTest, AClickedPushButtonTakesTheFocusAndTheDefaultBorder) {
  FakeDisplay fake;
  fake.set_recording(true);
  w16::set_display(&fake);
  HWND main = CreateDialog(1, "MAIN", 0, recording_proc);
  HWND cancel = GetDlgItem(main, IDCANCEL);
  RECT r;
  GetWindowRect(cancel, &r);
  w16::InputEvent click{w16::InputEvent::Kind::Click};
  click.at = POINT{r.left, r.top};
  fake.events = {click};
  run_until_timer(main);
  EXPECT_EQ(GetFocus(), cancel);
  // The paint after the click: Cancel focused and the default button.
  std::map<int, w16::DrawRecord> last;
  // Records come in drawing order and later ones overwrite earlier ones under the same id, so
  // `last` ends with the final look of each control.
  for (const w16::DrawRecord& d : fake.records())
    if (d.op == w16::DrawRecord::Op::PaintControl)
      last[GetDlgCtrlID(d.control)] = d;
  // Indexing the map below would quietly add a blank record for a missing id, so both must be
  // there first.
  ASSERT_TRUE(last.count(IDOK) && last.count(IDCANCEL));
  EXPECT_TRUE(last[IDCANCEL].focused);
  EXPECT_TRUE(last[IDCANCEL].is_default);
  EXPECT_FALSE(last[IDOK].is_default);
  EXPECT_FALSE(last[IDOK].focused);
  w16::set_display(nullptr);
}

TEST_F(InputTest, APressGivesAButtonTheFocusAndClicksNothing) {
  FakeDisplay fake;
  w16::set_display(&fake);
  HWND main = CreateDialog(1, "MAIN", 0, recording_proc);
  HWND ok = GetDlgItem(main, IDOK), cancel = GetDlgItem(main, IDCANCEL);
  SetFocus(ok);
  RECT r;
  GetWindowRect(cancel, &r);
  w16::InputEvent press{w16::InputEvent::Kind::Press};
  press.at = POINT{r.left, r.top};
  // On a disabled dialog the press is dropped.
  EnableWindow(main, FALSE);
  // hit_click returns false at the disabled window, so set_focus_to is not reached and the focus
  // stays on Ok.
  fake.events = {press};
  run_until_timer(main);
  EXPECT_EQ(GetFocus(), ok);
  EnableWindow(main, TRUE);
  // Forgets the messages so far, so that the count below covers the second press alone.
  seen().clear();
  fake.events = {press};
  run_until_timer(main);
  EXPECT_EQ(GetFocus(), cancel);
  // The press alone is no click: the release makes that.
  const std::vector<UINT> got = messages_of(main);
  // decode_hardware moves the focus for a Press, then empties *msg and returns false, so the
  // button gets no WM_LBUTTONDOWN that could become a command.
  EXPECT_EQ(std::count(got.begin(), got.end(), static_cast<UINT>(WM_COMMAND)),
            0);
  // `fake` is a local of this test, so USER has to let go of it before it is destroyed.
  w16::set_display(nullptr);
}

TEST_F(InputTest, ADisabledDialogIsDrawnAsItWas) {
  w16::null_display().clear_records();
  HWND main = CreateDialog(1, "MAIN", 0, recording_proc);
  EnableWindow(main, FALSE);
  SetFocus(0);
  UpdateWindow(main);
  bool window_seen = false;
  int controls = 0;
  for (const w16::DrawRecord& d : w16::null_display().records()) {
    if (d.op == w16::DrawRecord::Op::PaintControl) {
      // The record shows each control's own state: disabling the dialog does not make its controls
      // look disabled.
      EXPECT_TRUE(d.enabled) << d.text;
      ++controls;
    }
    window_seen |= d.op == w16::DrawRecord::Op::PaintWindow;
  }
  EXPECT_TRUE(window_seen);
  // All of MAIN's controls were painted, so the check in the loop was not passed for lack of
  // records.
  EXPECT_EQ(controls, 8);
}

TEST_F(InputTest, TheEndOfTheSessionClosesEveryWindowAndEndsTheNotices) {
  FakeDisplay fake;
  w16::set_display(&fake);
  std::vector<std::string> trace;
  on("MAIN", [&](HWND d, UINT m, WPARAM wp, LPARAM) -> BOOL {
    switch (m) {
      case WM_INITDIALOG:
        PostMessage(d, WM_USER, 0, 0);
        return TRUE;
      case WM_USER:
        // A notice that only its own long timer ends, as the program's
        // timed notice is; the host closes the desktop while it is up.
        DialogBox(1, "NOTE", d, recording_proc);
        trace.push_back("note ended");
        return TRUE;
      case WM_CLOSE:
        trace.push_back("main closed");
        // This runs inside the note's loop, itself nested in MAIN's WM_USER handler. MAIN's
        // DialogBox can return 7 only after the note has ended too.
        EndDialog(d, 7);
        return TRUE;
    }
    return FALSE;
  });
  on("NOTE", [&](HWND d, UINT m, WPARAM, LPARAM) -> BOOL {
    switch (m) {
      case WM_INITDIALOG:
        SetTimer(d, 1, 60000, nullptr);
        // Put in place here so that the session ends only once the note exists and its loop reads
        // input.
        fake.events = {w16::InputEvent{w16::InputEvent::Kind::EndSession}};
        return TRUE;
      case WM_CLOSE:
        trace.push_back("note asked to close");
        return TRUE;  // and does not: its timer ends it
      case WM_TIMER:
        // The timer was set for 60000 ms. An earlier time on the clock shows that the end of the
        // session made it fire without the wait.
        trace.push_back(w16::now_ms() < 60000 ? "timer at once" : "timer late");
        EndDialog(d, 1);
        return TRUE;
    }
    return FALSE;
  });
  EXPECT_EQ(DialogBox(1, "MAIN", 0, recording_proc), 7);
  // EndSession passes kExitDone to end_session, while Lost would pass kExitPlatformError. A value
  // below zero would mean that the session had not ended.
  EXPECT_EQ(w16::session_end_status(), 0);
  // end_session posts WM_CLOSE from the top of the z-order down, so the note hears of it before
  // MAIN. MAIN gets it although the note has disabled it, since a posted message does not pass the
  // checks made on input.
  EXPECT_EQ(trace,
            (std::vector<std::string>{"note asked to close", "main closed",
                                      "timer at once", "note ended"}));
  w16::set_display(nullptr);
}

}  // namespace
}  // namespace user_test
