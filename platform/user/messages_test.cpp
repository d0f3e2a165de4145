// Tests of the message queue: priority, sending, timers on the manual clock,
// dead handles.
#include <gtest/gtest.h>

#include "platform/host/clock.h"
#include "platform/user/user_test_support.h"

namespace user_test {
namespace {

class MessagesTest : public UserTest {
 protected:
  HWND open_progress() {
    HWND h = CreateDialog(1, "PROGRESS", 0, recording_proc);
    EXPECT_NE(h, 0);
    return h;
  }
  // Drains the queue (without blocking) and returns what came out.
  std::vector<UINT> drain(HWND filter_window = 0) {
    std::vector<UINT> got;
    MSG m;
    while (PeekMessage(&m, filter_window, 0, 0, PM_REMOVE)) {
      got.push_back(m.message);
      DispatchMessage(&m);
    }
    return got;
  }
};

TEST_F(MessagesTest, PostedThenInputThenPaintThenTimer) {
  HWND h = open_progress();
  SetTimer(h, 1, 10, nullptr);
  w16::advance_clock(10);
  script("click 2\n");
  PostMessage(h, WM_USER + 1, 0, 0);
  PostMessage(h, WM_USER + 2, 0, 0);
  // The new dialog is invalid, so a paint is due too.
  std::vector<UINT> got = drain();
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0], WM_USER + 1);
  EXPECT_EQ(got[1], WM_USER + 2);
  EXPECT_EQ(got[2], WM_LBUTTONDOWN);  // the scripted click
  EXPECT_EQ(got[3], WM_PAINT);        // the click invalidated nothing new
  EXPECT_EQ(got[4], WM_TIMER);
}

// A loop that never waits (the walk's, once per file) repaints a window
// that keeps changing at most every 20 ms of the clock; a loop that waits
// paints it at once.
TEST_F(MessagesTest, BusyLoopRepaintsAChangingWindowOnlyNowAndThen) {
  HWND h = open_progress();
  EXPECT_EQ(drain(), std::vector<UINT>{WM_PAINT});  // the first paint: at once
  // Counts the paints of `changes` changes, the clock moving `step` ms
  // after each.
  auto paints_of = [&](int changes, std::uint64_t step) {
    int paints = 0;
    for (int i = 0; i < changes; ++i) {
      SetDlgItemInt(h, 2, i, FALSE);  // the Cancel button's text
      for (UINT m : drain()) paints += m == WM_PAINT;
      w16::advance_clock(step);
    }
    return paints;
  };
  EXPECT_EQ(paints_of(1000, 0), 0) << "no time passes: no paint";
  // 19 ms after the first paint the next is not yet due; at 20 ms it is.
  EXPECT_EQ(paints_of(1, 19), 0);
  EXPECT_EQ(paints_of(1, 0), 0);
  w16::advance_clock(1);
  EXPECT_EQ(paints_of(1, 0), 1);
  // 100 changes 1 ms apart, starting at that paint: one at 20, 40, 60 and
  // 80 ms after it.
  EXPECT_EQ(paints_of(100, 1), 4);
  SetDlgItemInt(h, 2, 7, FALSE);
  SetTimer(h, 9, 0, nullptr);
  MSG m;
  ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
  EXPECT_EQ(m.message, UINT(WM_PAINT)) << "a waiting loop paints at once";
}

TEST_F(MessagesTest, SentMessagesRunAtOnceAheadOfTheQueue) {
  HWND h = open_progress();
  drain();
  seen().clear();
  PostMessage(h, WM_USER + 1, 0, 0);
  SendMessage(h, WM_USER + 2, 7, 9);
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_EQ(seen()[0], (Seen{h, WM_USER + 2, 7, 9}));
  EXPECT_EQ(drain(), (std::vector<UINT>{WM_USER + 1}));
}

TEST_F(MessagesTest, PeekWithoutRemoveLeavesTheMessage) {
  HWND h = open_progress();
  drain();
  PostMessage(h, WM_USER, 0, 0);
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_USER);
  ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
}

TEST_F(MessagesTest, MessagesOfADestroyedWindowAreDropped) {
  HWND h = open_progress();
  PostMessage(h, WM_USER, 0, 0);
  DestroyWindow(h);
  EXPECT_TRUE(drain().empty());
}

TEST_F(MessagesTest, DeadHandlesDoNothingAndReturnZero) {
  const HWND dead = 4242;
  EXPECT_EQ(SendMessage(dead, WM_USER, 0, 0), 0);
  EXPECT_EQ(PostMessage(dead, WM_USER, 0, 0), FALSE);
  EXPECT_EQ(GetDlgItem(dead, 1), 0);
  EXPECT_EQ(IsWindow(dead), FALSE);
  EXPECT_EQ(EnableWindow(dead, TRUE), FALSE);
  EXPECT_EQ(SetTimer(dead, 1, 10, nullptr), 0);
  SetDlgItemText(dead, 1, "x");
  SetDlgItemInt(dead, 1, 5, FALSE);
  EndDialog(dead, 3);
  EXPECT_EQ(DestroyWindow(dead), FALSE);
  char buffer[8] = "keep";
  EXPECT_EQ(GetDlgItemText(dead, 1, buffer, sizeof buffer), 0);
}

TEST_F(MessagesTest, TimerFiresWhenDueAndRepeats) {
  HWND h = open_progress();
  drain();
  ASSERT_EQ(SetTimer(h, 5, 100, nullptr), 5);
  MSG m;
  w16::advance_clock(99);
  EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  w16::advance_clock(1);
  ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_TIMER);
  EXPECT_EQ(m.wParam, 5);
  EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  w16::advance_clock(100);
  EXPECT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  EXPECT_TRUE(KillTimer(h, 5));
  EXPECT_FALSE(KillTimer(h, 5));
  w16::advance_clock(1000);
  EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
}

TEST_F(MessagesTest, SetTimerAgainReplacesTheTimerOfThatWindowAndId) {
  HWND h = open_progress();
  drain();
  SetTimer(h, 1, 100, nullptr);
  SetTimer(h, 1, 500, nullptr);
  SetTimer(h, 2, 300, nullptr);
  MSG m;
  w16::advance_clock(300);
  ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.wParam, 2);
  EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
}

TEST_F(MessagesTest, GetMessageJumpsTheManualClockToTheNextTimer) {
  HWND h = open_progress();
  drain();
  SetTimer(h, 1, 1500, nullptr);
  MSG m;
  ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
  EXPECT_EQ(m.message, WM_TIMER);
  EXPECT_EQ(w16::now_ms(), 1500u);
}

TEST_F(MessagesTest, GetMessageWithNothingToWaitForStalls) {
  open_progress();
  drain();
  MSG m;
  try {
    GetMessage(&m, 0, 0, 0);
    FAIL() << "GetMessage returned";
  } catch (const Stalled& s) {
    EXPECT_NE(s.reason.find("no input script"), std::string::npos) << s.reason;
  }
}

TEST_F(MessagesTest, DestroyedWindowTakesItsTimersAlong) {
  HWND h = open_progress();
  drain();
  SetTimer(h, 1, 10, nullptr);
  DestroyWindow(h);
  w16::advance_clock(100);
  MSG m;
  EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
}

}  // namespace
}  // namespace user_test
