// Tests of the window display's pixels, driven as USER drives a display:
// the mapping of dialog units, the look of controls, the caption of the
// window with the focus, icons, and clicks made of a press and a release.
#include "platform/display/window/window_screen.h"

#include <gtest/gtest.h>

#include "platform/resource.h"
#include "testing/program_templates.h"

namespace w16 {
namespace {

class WindowScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    if (!load_window_fonts(&fonts_, &error)) GTEST_SKIP() << error;
    screen_ = std::make_unique<WindowScreen>(640, 480, fonts_);
  }

  // Shows `tmpl` as window `hwnd` and paints it as USER does: face, then
  // every control (the one with id `focus` focused, check boxes in state
  // `check`).
  WindowLayout show(HWND hwnd, const DialogTemplate& tmpl,
                    const RECT* owner = nullptr, int focus = 0, int check = 0,
                    bool iconic = false) {
    WindowLayout layout = screen_->layout(tmpl, owner);
    shown_.push_back({hwnd, layout, iconic, nullptr, &tmpl});
    screen_->windows_changed(shown_);
    screen_->begin_paint(hwnd);
    WindowPaint window{tmpl.caption, true, true,
                       true,         true, RGB(192, 192, 192)};
    screen_->paint_window(hwnd, window);
    for (int i = 0; i < tmpl.control_count; ++i) {
      const ControlTemplate& c = tmpl.controls[i];
      ControlPaint p{};
      p.control = static_cast<HWND>(hwnd * 100 + i);
      p.kind = c.kind == ControlClass::Static      ? ControlKind::StaticLeft
               : (c.style & 0x0F) == BS_PUSHBUTTON ? ControlKind::PushButton
                                                   : ControlKind::CheckBox;
      if (c.kind == ControlClass::Static && (c.style & 0x0F) == SS_CENTER)
        p.kind = ControlKind::StaticCentre;
      p.rect = layout.controls[i];
      p.text = c.text;
      p.check = check;
      p.enabled = true;
      p.focused = c.id == focus;
      p.text_colour = RGB(0, 0, 0);
      p.back_colour = RGB(192, 192, 192);
      if (p.focused) screen_->focus_changed(p.control);
      screen_->paint_control(hwnd, p);
    }
    screen_->end_paint(hwnd);
    return layout;
  }

  Pixel at(int x, int y) { return screen_->picture().at(x, y); }

  WindowFonts fonts_;
  std::unique_ptr<WindowScreen> screen_;
  std::vector<Display::TopLevel> shown_;
};

TEST_F(WindowScreenTest, DialogUnitsFollowTheFontOfTheTemplate) {
  // Helv 8: 6 pixels average width, 12 high, so 1.5 pixels a unit both
  // ways; the system font of the notices: 9 and 16.
  ASSERT_EQ(fonts_.dialog->average_width(), 6);
  ASSERT_EQ(fonts_.dialog->height(), 12);
  ASSERT_EQ(fonts_.system->average_width(), 9);
  ASSERT_EQ(fonts_.system->height(), 16);

  const DialogTemplate& drives = program_template("DIALOGDRIVES");
  WindowLayout d = screen_->layout(drives, nullptr);
  // 252x134 units: 378x201 pixels of client area, a dialog frame of 4 and
  // a caption of 19; centred on the 640x480 desktop.
  EXPECT_EQ(d.client.right - d.client.left, 378);
  EXPECT_EQ(d.client.bottom - d.client.top, 201);
  EXPECT_EQ(d.window.right - d.window.left, 386);
  EXPECT_EQ(d.window.bottom - d.window.top, 228);
  EXPECT_EQ(d.window.left, (640 - 386) / 2);
  EXPECT_EQ(d.window.top, (480 - 228) / 2);
  // Each position and size rounded on its own: box C at 15,30 size 20x10,
  // Ok at 189,66 size 52x14.
  const RECT& c = d.controls[1];
  EXPECT_EQ((std::vector<int>{c.left, c.top, c.right, c.bottom}),
            (std::vector<int>{23, 45, 53, 60}));
  const RECT& ok = d.controls[27];
  EXPECT_EQ((std::vector<int>{ok.left, ok.top, ok.right, ok.bottom}),
            (std::vector<int>{284, 99, 362, 120}));
  // The minimise box is the caption's last square.
  EXPECT_EQ(d.minimize_box.right, d.window.right - kDialogFrame);
  EXPECT_EQ(d.minimize_box.bottom - d.minimize_box.top, kCaptionBar);

  // The progress dialog stands at 63,1 units from the owner's client area.
  WindowLayout p = screen_->layout(program_template("NBROBUILD"), &d.client);
  EXPECT_EQ(p.window.left, d.client.left + 95);
  EXPECT_EQ(p.window.top, d.client.top + 2);
  // 205 units, 308 pixels, and 27 more for its counts (see below).
  EXPECT_EQ(p.client.right - p.client.left, 308 + 27);

  // The notice, 187 system-font units wide (421 pixels and a thin border),
  // would reach past the desktop's right edge at 64,56: it is moved in, to
  // stand clear of the edge.
  WindowLayout n = screen_->layout(program_template("ERROR_BOX"), &d.client);
  EXPECT_EQ(n.window.right - n.window.left, 423);
  EXPECT_EQ(n.window.right, 640 - kDesktopMargin);
  EXPECT_EQ(n.window.top, d.client.top + 112);

  RECT units{0, 0, 4, 8};
  RECT mapped = screen_->map_dialog_rect(drives, units);
  EXPECT_EQ(mapped.right, 6);
  EXPECT_EQ(mapped.bottom, 12);
}

TEST_F(WindowScreenTest, ACountOfSevenDigitsIsDrawnWholeInItsField) {
  const DialogTemplate& build = program_template("NBROBUILD");
  const BitmapFont& font = *fonts_.dialog;
  WindowLayout p = screen_->layout(build, nullptr);
  auto rect_of = [&](int id) {
    for (int i = 0; i < build.control_count; ++i)
      if (build.controls[i].id == id) return p.controls[i];
    ADD_FAILURE() << "no control " << id;
    return RECT{};
  };
  // Every count field (files, directories, zips, arcs) holds ten digits;
  // the labels right of them moved over and still clear them.
  for (int id : {206, 208, 214, 216}) {
    RECT field = rect_of(id);
    EXPECT_GE(field.right - field.left, font.width("4294967295")) << id;
  }
  for (int label : {201, 203, 209, 211})
    EXPECT_GE(rect_of(label).left, rect_of(206).right + 3) << label;
  // Cancel, below them, stays in the middle of the wider dialog (as near
  // as the template has it: 2.5 units right of it).
  RECT cancel = rect_of(220);
  int client = p.client.right - p.client.left;
  EXPECT_LE(std::abs(cancel.left + cancel.right - client), 8);

  // Drawn: the ink of "1234567" lies inside the field and reaches as far
  // right as the text's width, so no digit is cut.
  WindowLayout at = show(1, build);
  RECT field = rect_of(206);
  ControlPaint count{};
  count.control = 150;
  count.kind = ControlKind::StaticLeft;
  count.rect = field;
  count.text = "1234567";
  count.enabled = true;
  count.text_colour = RGB(0, 0, 0);
  count.back_colour = RGB(192, 192, 192);
  screen_->begin_paint(1);
  screen_->paint_control(1, count);
  screen_->end_paint(1);
  int ink_left = 10000, ink_right = -1;
  for (int y = field.top; y < field.bottom; ++y)
    for (int x = field.left - 4; x < field.right + 4; ++x)
      if (at.client.left + x >= 0 &&
          this->at(at.client.left + x, at.client.top + y) == look::kBlack) {
        ink_left = std::min(ink_left, x);
        ink_right = std::max(ink_right, x);
      }
  EXPECT_GE(ink_left, field.left);
  EXPECT_LT(ink_right, field.right);
  // (The text's width includes the spacing after its last digit.)
  EXPECT_GE(ink_right - ink_left + 3, font.width("1234567"));
}

TEST_F(WindowScreenTest, DialogsWithoutOwnerStayCentredWhenTheDesktopResizes) {
  const DialogTemplate& drives = program_template("DIALOGDRIVES");
  screen_->resize(1000, 700);
  WindowLayout d = screen_->layout(drives, nullptr);
  EXPECT_EQ(d.window.left, (1000 - 386) / 2);
  EXPECT_EQ(d.window.top, (700 - 228) / 2);
  // Smaller than the dialog: its top-left corner stays on the desktop.
  screen_->resize(200, 100);
  d = screen_->layout(drives, nullptr);
  EXPECT_EQ(d.window.left, 0);
  EXPECT_EQ(d.window.top, 0);
}

TEST_F(WindowScreenTest, CheckBoxStatesAndTheFocusRectangle) {
  const DialogTemplate& drives = program_template("DIALOGDRIVES");
  struct Case {
    int check;
    Pixel centre, corner;  // of the box's inside
  } cases[] = {{0, look::kWhite, look::kWhite},
               {1, look::kBlack, look::kBlack},
               {2, look::kWhite, look::kShadow}};
  for (const Case& k : cases) {
    shown_.clear();
    WindowLayout l = show(1, drives, nullptr, 102, k.check);
    const RECT& c = l.controls[1];  // box C
    int bx = l.client.left + c.left;
    int by = l.client.top + c.top + (c.bottom - c.top - kCheckBox) / 2;
    SCOPED_TRACE(k.check);
    EXPECT_EQ(at(bx, by), look::kBlack);                       // the square
    EXPECT_EQ(at(bx + 1, by + 1), k.corner);                   // inside corner
    EXPECT_EQ(at(bx + 6, by + 6 + (k.check == 2)), k.centre);  // centre
  }
  // Box C has the focus: a dotted rectangle round its letter, none round D.
  WindowLayout l = shown_.back().layout;
  auto dots = [&](int index) {
    const RECT& c = l.controls[index];
    int n = 0;
    for (int x = c.left; x < c.right; ++x)
      n += at(l.client.left + x, l.client.top + c.top) == look::kBlack;
    return n;
  };
  EXPECT_GT(dots(1), 2);
  EXPECT_EQ(dots(2), 0);
}

TEST_F(WindowScreenTest, TheCaptionOfTheWindowWithTheFocusIsActive) {
  const DialogTemplate& drives = program_template("DIALOGDRIVES");
  WindowLayout d = show(1, drives, nullptr, 102);
  int cx = d.window.left + 40, cy = d.window.top + kDialogFrame + 2;
  EXPECT_EQ(at(cx, cy), look::kActiveCaption);
  // The progress dialog takes the focus: the drive dialog's caption goes
  // inactive without being painted again.
  show(2, program_template("NBROBUILD"), &d.client, 220);
  EXPECT_EQ(at(cx, cy), look::kInactiveCaption);
  screen_->focus_changed(100 + 1);
  EXPECT_EQ(at(cx, cy), look::kActiveCaption);
}

TEST_F(WindowScreenTest, TheHostWindowShowsTheActiveCaptionAndTheClassIcon) {
  const DialogTemplate& drives = program_template("DIALOGDRIVES");
  EXPECT_EQ(screen_->active_caption(), "");
  EXPECT_EQ(screen_->class_icon(), nullptr);
  WindowLayout d = show(1, drives, nullptr, 102);
  EXPECT_EQ(screen_->active_caption(), drives.caption);
  // A notice with a caption of its own takes the focus, then gives it back.
  DialogTemplate notice = program_template("ERROR_BOX_OK");
  notice.caption = "Notice";
  const int ok = notice.controls[notice.control_count - 1].id;
  show(2, notice, &d.client, ok);
  EXPECT_EQ(screen_->active_caption(), "Notice");
  screen_->focus_changed(100 + 1);
  EXPECT_EQ(screen_->active_caption(), drives.caption);
  // The focus nowhere: no caption (the host window keeps its title).
  screen_->focus_changed(0);
  EXPECT_EQ(screen_->active_caption(), "");
  const IconResource* icon = module_resources.icons[0];
  shown_.front().icon = icon;
  screen_->windows_changed(shown_);
  EXPECT_EQ(screen_->class_icon(), icon);
}

TEST_F(WindowScreenTest, AClickIsAPressAndAReleaseOnTheSameControl) {
  const DialogTemplate& drives = program_template("DIALOGDRIVES");
  WindowLayout l = show(1, drives, nullptr);
  const RECT& ok = l.controls[27];
  POINT inside{static_cast<std::int16_t>(l.client.left + ok.left + 10),
               static_cast<std::int16_t>(l.client.top + ok.top + 5)};
  POINT outside{static_cast<std::int16_t>(inside.x),
                static_cast<std::int16_t>(l.client.top + ok.bottom + 3)};
  // The held button is drawn pushed in: the shadow along its inner top.
  int tx = l.client.left + ok.left + 10, ty = l.client.top + ok.top + 1;
  EXPECT_EQ(at(tx, ty), look::kWhite);
  // A press on a control says so (USER gives it the focus at once).
  EXPECT_TRUE(screen_->mouse_down(inside));
  EXPECT_EQ(at(tx, ty), look::kShadow);
  // Moved off, it comes back up; released there, no click.
  screen_->mouse_move(outside);
  EXPECT_EQ(at(tx, ty), look::kWhite);
  POINT click{};
  EXPECT_FALSE(screen_->mouse_up(outside, &click));
  // Pressed and released on it: a click where it was released.
  screen_->mouse_down(inside);
  EXPECT_TRUE(screen_->mouse_up(inside, &click));
  EXPECT_EQ(click.x, inside.x);
  EXPECT_EQ(click.y, inside.y);
  EXPECT_EQ(at(tx, ty), look::kWhite);
  // Pressed on one control and released on another: nothing.
  const RECT& cancel = l.controls[28];
  POINT on_cancel{static_cast<std::int16_t>(l.client.left + cancel.left + 4),
                  static_cast<std::int16_t>(l.client.top + cancel.top + 4)};
  screen_->mouse_down(inside);
  EXPECT_FALSE(screen_->mouse_up(on_cancel, &click));
}

TEST_F(WindowScreenTest, AMinimisedWindowShowsItsIconAndTitleAtTheBottom) {
  const DialogTemplate& drives = program_template("DIALOGDRIVES");
  show(1, drives, nullptr);
  const IconResource* icon = module_resources.icons[0];
  shown_.back().iconic = true;
  shown_.back().icon = icon;
  screen_->windows_changed(shown_);
  RECT slot = screen_->icon_rect(1);
  ASSERT_GT(slot.right, slot.left);
  EXPECT_EQ(slot.left, 0);
  EXPECT_LE(slot.bottom, 480);
  int x = slot.left + (kIconSlotWidth - kIconSize) / 2;
  for (int y = 0; y < kIconSize; ++y)
    for (int i = 0; i < kIconSize; ++i)
      ASSERT_EQ(at(x + i, slot.top + y),
                palette_colour(icon->pixels[y * kIconSize + i]))
          << i << "," << y;
  // The dialog itself is not drawn: its centre shows the desktop.
  EXPECT_EQ(at(320, 240), look::kDesktop);
  // A press and release on the icon is a click there.
  POINT p{static_cast<std::int16_t>(x + 5),
          static_cast<std::int16_t>(slot.top + 5)};
  POINT click{};
  EXPECT_FALSE(screen_->mouse_down(p));  // an icon takes no focus
  EXPECT_TRUE(screen_->mouse_up(p, &click));
}

TEST_F(WindowScreenTest, SystemIconsHaveTheirColourRimAndMark) {
  struct Case {
    SystemIcon icon;
    Pixel fill, mark;
  } cases[] = {
      {SystemIcon::Hand, rgb(255, 0, 0), look::kWhite},
      {SystemIcon::Question, look::kWhite, rgb(0, 0, 255)},
      {SystemIcon::Exclamation, rgb(255, 255, 0), look::kBlack},
      {SystemIcon::Asterisk, look::kWhite, rgb(0, 0, 255)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.icon));
    Pixmap on(kIconSize, kIconSize, look::kFace);
    draw_system_icon(on, 0, 0, c.icon, *fonts_.system);
    EXPECT_EQ(on.at(0, 0), look::kFace);    // the corner stays the face
    EXPECT_EQ(on.at(16, 1), look::kBlack);  // the rim
    EXPECT_EQ(on.at(4, 16), c.fill);
    int marks = 0;
    for (Pixel p : on.pixels()) marks += p == c.mark && p != c.fill;
    EXPECT_GT(marks, 12);
  }
}

TEST_F(WindowScreenTest, LinesBreakAtSpacesAndKeepTheSpacesWithin) {
  const BitmapFont& f = *fonts_.dialog;
  struct Case {
    std::string text;
    int width;
    std::vector<std::string> lines;
  } cases[] = {
      {"Drive     -->", 200, {"Drive     -->"}},
      {"User Aborted - Previous NEBRO.DAT retained",
       f.width("User Aborted"),
       {"User Aborted", "- Previous", "NEBRO.DAT", "retained"}},
      {"C:\\A_VERY_LONG_DIRECTORY\\NAME",
       20,
       {"C:\\A_VERY_LONG_DIRECTORY\\NAME"}},
      {"one\ntwo", 200, {"one", "two"}},
      {"", 10, {""}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(break_lines(f, c.text, c.width), c.lines) << c.text;
}

}  // namespace
}  // namespace w16
