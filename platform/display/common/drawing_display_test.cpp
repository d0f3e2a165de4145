// Tests of the drawing displays' shared bookkeeping, through a backend that
// writes down what it is asked to draw, and of the push throttle on the
// platform's manual clock.
#include "platform/display/common/drawing_display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/clock.h"

namespace w16 {
namespace {

// A backend whose "picture" of a window is the list of calls drawn on it.
class RecordingDisplay : public DrawingDisplay {
 public:
  // What is drawn survives from one compose to the next; only clear() starts the list again.
  struct Recorded : Shown {
    std::vector<std::string> drawn;
    int placed = 0;
  };

  WindowLayout layout(const DialogTemplate&, const RECT*) override {
    return {};
  }
  RECT map_dialog_rect(const DialogTemplate&, const RECT& r) override {
    return r;
  }

  // The cast holds because make_shown creates nothing but Recorded; an unknown handle gives null.
  Recorded* of(HWND window) { return static_cast<Recorded*>(find(window)); }
  // The screen as composed last: "desktop", then "icon H@LEFT" or
  // "window H" bottom to top.
  std::vector<std::string> composed;
  int pushes = 0;
  bool drop_frames = false;

  // Empties the list first, so composing a screen that is not dirty leaves it empty.
  void compose() {
    composed.clear();
    compose_if_dirty();
  }
  void push_at_once() { push_now(); }

 protected:
  std::unique_ptr<Shown> make_shown() override {
    return std::make_unique<Recorded>();
  }
  void placed(Shown& shown, const TopLevel&) override {
    ++static_cast<Recorded&>(shown).placed;
  }
  void clear(Shown& shown) override {
    static_cast<Recorded&>(shown).drawn.assign(1, "clear");
  }
  void draw(Shown& shown, const PaintOp& op) override {
    // Indexed by PaintOp::Kind, so the names must stay in the order of that enum.
    static const char* kNames[] = {"window", "control", "fill", "text",
                                   "frame"};
    std::string name = kNames[static_cast<int>(op.kind)];
    if (op.kind == PaintOp::Kind::Text) name += " " + op.text;
    static_cast<Recorded&>(shown).drawn.push_back(name);
  }
  RECT icon_slot_rect(int slot) const override {
    // Slots are 10 wide and side by side: slot 1 spans 10 to 20.
    return RECT{static_cast<std::int16_t>(10 * slot), 0,
                static_cast<std::int16_t>(10 * slot + 10), 5};
  }
  void compose_desktop() override { composed.push_back("desktop"); }
  void compose_icon(const Shown& shown, const RECT& slot) override {
    composed.push_back("icon " + std::to_string(shown.handle) + "@" +
                       std::to_string(slot.left));
  }
  void compose_window(Shown& shown) override {
    composed.push_back("window " + std::to_string(shown.handle));
  }
  bool frame_kept(const Shown&, const RECT&, bool*) override {
    return !drop_frames;
  }
  void push() override {
    ++pushes;
    // Composing here is what clears dirty_, so a present() straight after a push finds nothing to
    // do.
    compose();
  }
};

// The minimise box starts at 30 and is as wide as the handle's number, so window 3 gets 30 to 33;
// without the flag its width stays zero, which minimize_target passes over.
Display::TopLevel top_level(HWND window, bool iconic = false,
                            bool minimize_box = false) {
  Display::TopLevel top{};
  top.window = window;
  top.iconic = iconic;
  top.layout.window = {0, 0, 40, 20};
  if (minimize_box)
    top.layout.minimize_box = {30, 0, static_cast<std::int16_t>(30 + window),
                               4};
  return top;
}

TEST(DrawingDisplayTest, PaintsAreLoggedAndDrawnWhenTheScreenIsComposed) {
  RecordingDisplay display;
  display.windows_changed({top_level(1), top_level(2)});
  display.begin_paint(1);
  display.paint_window(1, WindowPaint{"Caption", true, true, false, true, 0});
  display.paint_control(1, ControlPaint{});
  display.text(1, 0, 0, "a", 0, 0);
  display.text(9, 0, 0, "to no shown window", 0, 0);  // ignored
  // The calls so far sit in the log; the picture is touched only by the compose below.
  EXPECT_TRUE(display.of(1)->drawn.empty()) << "drawn before composing";
  display.compose();
  EXPECT_EQ(display.composed,
            (std::vector<std::string>{"desktop", "window 1", "window 2"}));
  // begin_paint makes the replay start with "clear", then the three calls follow in the order they
  // were made.
  EXPECT_EQ(display.of(1)->drawn,
            (std::vector<std::string>{"clear", "window", "control", "text a"}));
  EXPECT_EQ(display.of(1)->caption, "Caption");
  EXPECT_FALSE(display.dirty());

  // Calls outside a paint draw over what is there; a frame the backend
  // refuses is never logged.
  display.fill(1, RECT{0, 0, 2, 2}, 0);
  display.drop_frames = true;
  display.frame(1, RECT{0, 0, 2, 2}, 0, 0);
  EXPECT_TRUE(display.dirty());
  display.compose();
  EXPECT_EQ(display.of(1)->drawn.back(), "fill");
  // The four entries from before plus the fill: no begin_paint came between, so nothing was
  // cleared, and the dropped frame left no entry.
  EXPECT_EQ(display.of(1)->drawn.size(), 5u);

  // A window drawn on again and again without a paint keeps a bounded log.
  for (std::size_t i = 0; i <= PaintLog::kMostOps; ++i)
    display.fill(2, RECT{0, 0, 1, 1}, 0);
  // The loop makes 1025 fills. The last one finds 1024 in the log, which are drawn at once, and is
  // then logged alone, so the picture holds exactly 1024 without any compose.
  EXPECT_EQ(display.of(2)->drawn.size(), PaintLog::kMostOps);

  // A destroyed window is forgotten and no longer composed.
  display.window_destroyed(1);
  EXPECT_EQ(display.of(1), nullptr);
  display.compose();
  EXPECT_EQ(display.composed,
            (std::vector<std::string>{"desktop", "window 2"}));
}

TEST(DrawingDisplayTest, IconsTakeSlotsInOrderAndMinimiseTargetsTheTopWindow) {
  RecordingDisplay display;
  // Bottom to top: 2 and 4 are iconic and take slots 0 and 1, while 5 is on top but has no
  // minimise box.
  display.windows_changed({top_level(1, false, true), top_level(2, true),
                           top_level(3, false, true), top_level(4, true),
                           top_level(5)});
  EXPECT_EQ(display.icon_rect(2).left, 0);
  EXPECT_EQ(display.icon_rect(4).left, 10);
  EXPECT_EQ(display.icon_rect(3).right, 0) << "a window shown whole has none";
  display.compose();
  // Icons keep their place in the stacking order among the whole windows; only their position
  // comes from the slot.
  EXPECT_EQ(display.composed,
            (std::vector<std::string>{"desktop", "window 1", "icon 2@0",
                                      "window 3", "icon 4@10", "window 5"}));
  POINT at{};
  // The search goes down from 5, which has no box, past 4, which is iconic, and stops at 3.
  ASSERT_TRUE(display.minimize_target(&at));
  EXPECT_EQ(at.x, 30);  // window 3's box: 5 shows none
  display.windows_changed({top_level(1, false, true), top_level(3, true)});
  // Window 3 is now iconic, so the target falls to window 1.
  ASSERT_TRUE(display.minimize_target(&at));
  // Placed once by each of the two windows_changed calls, on the same record.
  EXPECT_EQ(display.of(3)->placed, 2);
  display.windows_changed({top_level(3, true)});
  // Window 1 still has a record but is no longer in the order, and 3 is iconic, so there is no
  // target.
  EXPECT_FALSE(display.minimize_target(&at));
}

class PushThrottleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock mode is shared beyond this test, so the former one is kept and put back in
    // TearDown.
    was_manual_ = manual_clock();
    use_manual_clock(true);
  }
  void TearDown() override { use_manual_clock(was_manual_); }
  bool was_manual_ = false;
};

TEST_F(PushThrottleTest, BusyPushesWaitThirtyMillisecondsIdleOnesGoAtOnce) {
  RecordingDisplay display;
  display.windows_changed({top_level(1)});
  auto paint = [&] {
    display.begin_paint(1);
    display.end_paint(1);
  };
  // No push has gone out yet, so this one is due whatever the clock says.
  paint();
  EXPECT_EQ(display.pushes, 1) << "the first push goes at once";
  paint();
  // 29 ms after the first push, one short of the interval.
  advance_clock(PushThrottle::kIntervalMs - 1);
  paint();
  EXPECT_EQ(display.pushes, 1) << "busy: too soon after the last push";
  // The held-back paints leave the screen dirty, so they are still to be pushed.
  EXPECT_TRUE(display.dirty());
  // Now exactly 30 ms have passed, and the limit itself counts as due.
  advance_clock(1);
  paint();
  EXPECT_EQ(display.pushes, 2);
  // No time has passed since the second push, so this paint waits until the idle present() below
  // sends it.
  paint();
  display.present(true);
  EXPECT_EQ(display.pushes, 3) << "idle: at once";
  display.present(true);
  EXPECT_EQ(display.pushes, 3) << "nothing changed: nothing to push";
  paint();
  display.present(false);
  EXPECT_EQ(display.pushes, 3);
  // Goes out though the throttle would refuse it, and restarts the interval.
  display.push_at_once();  // a redraw asked for; the throttle counts it
  EXPECT_EQ(display.pushes, 4);
  advance_clock(PushThrottle::kIntervalMs - 1);
  paint();
  // Only 29 ms after the forced push, so a busy paint still waits.
  EXPECT_EQ(display.pushes, 4);
}

}  // namespace
}  // namespace w16
