// The 3-D look as the null display records it: where the frames go and
// which edge is light.
#include "three_d/three_d.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/user/display.h"
#include "platform/user/null_display.h"
#include "testing/user_fixture.h"

namespace {

using w16::DrawRecord;

// A dialog procedure that leaves every message to the platform.
BOOL plain(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_INITDIALOG;
}

class ThreeDTest : public shell_test::UserFixture {
 protected:
  void SetUp() override {
    UserFixture::SetUp();
    w16::null_display().set_recording(true);
  }
  void TearDown() override {
    w16::null_display().set_recording(false);
    UserFixture::TearDown();
  }
  // The frames drawn since the last call, on `window`.
  std::vector<DrawRecord> frames(HWND window) {
    std::vector<DrawRecord> out;
    for (const DrawRecord& r : w16::null_display().records())
      if (r.op == DrawRecord::Op::Frame && r.window == window) out.push_back(r);
    w16::null_display().clear_records();
    return out;
  }
  static int brightness(COLORREF c) {
    return (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF);
  }
};

struct FrameCase {
  const char* template_name;
  int id;
  RECT expected;  // client coordinates: the control's rectangle, one unit out
};

TEST_F(ThreeDTest, ControlFrameSurroundsTheControlSunken) {
  const FrameCase cases[] = {
      {"ERROR_BOX", 302, {6, 10, 183, 22}},
      {"ERROR_BOX_OK", 1, {44, 26, 78, 40}},
      // A caption and a frame above the client area change nothing.
      {"DIALOGDRIVES", 102, {14, 29, 36, 41}},
      {"DIALOGDRIVES", 129, {188, 106, 242, 122}},
      {"NBROBUILD", 216, {48, 48, 72, 58}},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(std::string(c.template_name) + " " + std::to_string(c.id));
    const HWND dialog = CreateDialog(7, c.template_name, 0, plain);
    ASSERT_NE(dialog, 0);
    frames(dialog);
    three_d_frame_control(dialog, static_cast<INT16>(c.id), 1, 2);
    const auto drawn = frames(dialog);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].rect.left, c.expected.left);
    EXPECT_EQ(drawn[0].rect.top, c.expected.top);
    EXPECT_EQ(drawn[0].rect.right, c.expected.right);
    EXPECT_EQ(drawn[0].rect.bottom, c.expected.bottom);
    // Sunken: the top and left edge darker than the bottom and right.
    EXPECT_LT(brightness(drawn[0].colour), brightness(drawn[0].colour2));
    DestroyWindow(dialog);
  }
}

TEST_F(ThreeDTest, DialogEntryRaisesTheClientEdgeAndDrawsNothingElse) {
  const HWND dialog = CreateDialog(7, "DIALOGDRIVES", 0, plain);
  ASSERT_NE(dialog, 0);
  w16::null_display().clear_records();
  three_d_paint_dialog(dialog, 0);
  const auto& records = w16::null_display().records();
  ASSERT_EQ(records.size(), 1u);
  const DrawRecord& r = records[0];
  EXPECT_EQ(r.op, DrawRecord::Op::Frame);
  EXPECT_EQ(r.rect.left, 0);
  EXPECT_EQ(r.rect.top, 0);
  EXPECT_EQ(r.rect.right, 252);
  EXPECT_EQ(r.rect.bottom, 134);
  EXPECT_GT(brightness(r.colour), brightness(r.colour2));
}

TEST_F(ThreeDTest, MissingControlOrWindowDrawsNothing) {
  const HWND dialog = CreateDialog(7, "ERROR_BOX", 0, plain);
  ASSERT_NE(dialog, 0);
  frames(dialog);
  three_d_frame_control(dialog, 999, 1, 2);
  three_d_frame_control(0, 302, 1, 2);
  three_d_paint_dialog(0, 0);
  EXPECT_TRUE(w16::null_display().records().empty());
  // Every call is recorded all the same, with its arguments.
  EXPECT_EQ(calls_,
            (std::vector<three_d::Call>{
                {3, dialog, 999, 1, 2}, {3, 0, 302, 1, 2}, {5, 0, 0, 0, 0}}));
}

TEST_F(ThreeDTest, ControlColourGivesAPaintableBrushAndSetsTheColours) {
  const HWND dialog = CreateDialog(7, "ERROR_BOX", 0, plain);
  const HDC dc = GetDC(dialog);
  ASSERT_NE(dc, 0);
  const HBRUSH brush = three_d_control_colour(dialog, dc);
  ASSERT_NE(brush, 0);
  // Painting with it leaves a grey face.
  w16::null_display().clear_records();
  RECT r{0, 0, 4, 4};
  EXPECT_NE(FillRect(dc, &r, brush), 0);
  const auto& records = w16::null_display().records();
  ASSERT_EQ(records.size(), 1u);
  const COLORREF face = records[0].colour;
  EXPECT_EQ(face & 0xFF, (face >> 8) & 0xFF);
  EXPECT_EQ(face & 0xFF, (face >> 16) & 0xFF);
  // The text colour was set; the background is the face.
  EXPECT_EQ(SetBkColor(dc, 0), face);
  ReleaseDC(dialog, dc);
}

}  // namespace
