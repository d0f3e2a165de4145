// Tests of the composed terminal screen, driven as USER drives a display.
#include "platform/display/tty/tty_screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/resource.h"
#include "platform/user/control_style.h"
#include "testing/program_templates.h"

namespace w16 {
namespace {

// Paints window `hwnd` from its template as USER does: face, frame and
// caption, then every control; `focus` is the control id with the focus.
void paint(TtyScreen& screen, HWND hwnd, const DialogTemplate& tmpl,
           const WindowLayout& layout, int focus = 0, int check = 0,
           const char* notice_text = "") {
  screen.begin_paint(hwnd);
  WindowPaint window{tmpl.caption, template_has_caption(tmpl),
                     true,         (tmpl.style & WS_MINIMIZEBOX) != 0,
                     true,         RGB(192, 192, 192)};
  screen.paint_window(hwnd, window);
  for (int i = 0; i < tmpl.control_count; ++i) {
    const ControlTemplate& c = tmpl.controls[i];
    ControlPaint control{};
    control.control = static_cast<HWND>(100 + i);
    control.kind = control_kind(c.kind, c.style);
    control.rect = layout.controls[i];
    control.text = c.id == 302 ? notice_text : c.text;
    control.check = check;
    control.enabled = true;
    control.focused = c.id == focus;
    control.text_colour = RGB(0, 0, 0);
    control.back_colour = RGB(192, 192, 192);
    screen.paint_control(hwnd, control);
  }
  screen.end_paint(hwnd);
}

std::vector<std::string> rows(TtyScreen& screen) {
  const Canvas& canvas = screen.screen();
  return canvas.rows({0, 0, static_cast<std::int16_t>(canvas.width()),
                      static_cast<std::int16_t>(canvas.height())});
}

bool screen_has(TtyScreen& screen, const std::string& text) {
  for (const std::string& row : rows(screen))
    if (row.find(text) != std::string::npos) return true;
  return false;
}

// The 3-D look's frames, one cell outside each control, as it draws them
// after a paint.
void frame_controls(TtyScreen& screen, HWND hwnd, const WindowLayout& layout) {
  for (const RECT& r : layout.controls)
    screen.frame(hwnd,
                 {static_cast<std::int16_t>(r.left - 1),
                  static_cast<std::int16_t>(r.top - 1),
                  static_cast<std::int16_t>(r.right + 1),
                  static_cast<std::int16_t>(r.bottom + 1)},
                 RGB(128, 128, 128), RGB(255, 255, 255));
}

TEST(TtyScreenTest, StaticTextIsAlignedAsItsStyleSays) {
  const struct {
    ControlKind kind;
    const char* row;
  } cases[] = {
      {ControlKind::StaticLeft, "ab        "},
      {ControlKind::StaticCentre, "    ab    "},
      {ControlKind::StaticRight, "        ab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    Canvas canvas(10, 1);
    ControlPaint paint{};
    paint.kind = c.kind;
    paint.rect = {0, 0, 10, 1};
    paint.text = "ab";
    paint.enabled = true;
    draw_control(canvas, {0, 0}, paint, make_theme(16, true));
    EXPECT_EQ(canvas.rows({0, 0, 10, 1}), std::vector<std::string>{c.row});
  }
}

TEST(TtyScreenTest, DialogOfItsOwnStandsCentred) {
  for (auto [width, height] : {std::pair{100, 30}, std::pair{160, 48}}) {
    TtyScreen screen(width, height, make_theme(16, true));
    const DialogTemplate& drives = program_template("DIALOGDRIVES");
    WindowLayout layout = screen.layout(drives, nullptr);
    const RECT& w = layout.window;
    EXPECT_LE(std::abs((w.left - 0) - (width - w.right)), 1) << width;
    EXPECT_LE(std::abs((w.top - 0) - (height - w.bottom)), 1) << height;
    EXPECT_EQ(layout.client.top, w.top + 3);  // frame, caption, line
    EXPECT_EQ(layout.minimize_box.left, w.right - 5);
    screen.windows_changed({{1, layout, false, nullptr}});
    paint(screen, 1, drives, layout);
    std::vector<std::string> r = rows(screen);
    EXPECT_NE(r[w.top + 1].find("RiVizer for Windows"), std::string::npos);
    // The box is drawn where the layout says a click lands.
    RECT box = layout.minimize_box;
    EXPECT_NE(r[box.top].find("[▼]"), std::string::npos);
  }
}

TEST(TtyScreenTest, OwnedDialogSitsOnItsOwnersClientArea) {
  TtyScreen screen(160, 48, make_theme(16, true));
  WindowLayout drives =
      screen.layout(program_template("DIALOGDRIVES"), nullptr);
  WindowLayout build =
      screen.layout(program_template("NBROBUILD"), &drives.client);
  // 63,1 units: 16 cells right of, and on the first row of, the client area.
  EXPECT_EQ(build.window.left, drives.client.left + 16);
  EXPECT_EQ(build.window.top, drives.client.top);
}

TEST(TtyScreenTest, WindowLargerThanTheTerminalIsCutNotFaulted) {
  for (int size : {1, 5, 20}) {
    TtyScreen screen(size, size, make_theme(16, true));
    const DialogTemplate& drives = program_template("DIALOGDRIVES");
    WindowLayout layout = screen.layout(drives, nullptr);
    EXPECT_EQ(layout.window.left, 0) << size;
    EXPECT_EQ(layout.window.top, 0) << size;
    screen.windows_changed({{1, layout, false, nullptr}});
    paint(screen, 1, drives, layout, 102);
    screen.fill(1, {-50, -50, 500, 500}, RGB(0, 0, 0));
    screen.frame(1, {-5, -5, 300, 300}, RGB(255, 255, 255), RGB(0, 0, 0));
    screen.text(1, -3, 400, "far away", 0, 0);
    EXPECT_EQ(static_cast<int>(rows(screen).size()), size);
  }
}

TEST(TtyScreenTest, TooSmallATerminalNamesTheSizeTheDialogNeeds) {
  TtyScreen screen(60, 20, make_theme(16, true));
  const DialogTemplate& drives = program_template("DIALOGDRIVES");
  WindowLayout layout = screen.layout(drives, nullptr);
  const int w = layout.window.right - layout.window.left;
  const int h = layout.window.bottom - layout.window.top;
  ASSERT_TRUE(w > 60 || h > 20);
  screen.windows_changed({{1, layout, false, nullptr}});
  paint(screen, 1, drives, layout);
  EXPECT_EQ(screen.size_needed().x, w);
  EXPECT_EQ(screen.size_needed().y, h);
  std::string all;
  for (const std::string& row : rows(screen)) all += row + " ";
  EXPECT_FALSE(screen_has(screen, "Drives"));
  EXPECT_NE(
      all.find("at least " + std::to_string(w) + " x " + std::to_string(h)),
      std::string::npos)
      << all;
  // Large enough again: the dialog, and no word of size.
  screen.resize(100, 30);
  layout = screen.layout(drives, nullptr);
  screen.windows_changed({{1, layout, false, nullptr}});
  paint(screen, 1, drives, layout);
  EXPECT_EQ(screen.size_needed().x, 0);
  EXPECT_TRUE(screen_has(screen, "Drives"));
  EXPECT_FALSE(screen_has(screen, "at least"));
}

TEST(TtyScreenTest, WindowShowsOncePaintedAndKeepsItsPictureUntilRepainted) {
  TtyScreen screen(100, 30, make_theme(16, true));
  const DialogTemplate& drives = program_template("DIALOGDRIVES");
  WindowLayout layout = screen.layout(drives, nullptr);
  const std::vector<std::string> desktop = rows(screen);
  // Shown, not yet painted: nothing of it, not a blank rectangle.
  screen.windows_changed({{1, layout, false, nullptr}});
  EXPECT_EQ(rows(screen), desktop);
  paint(screen, 1, drives, layout);
  EXPECT_TRUE(screen_has(screen, "Reset Drives"));
  // Laid out anew at another size: the old picture until the new paint.
  WindowLayout tight = tty_layout(drives, nullptr, 100, 30, false);
  ASSERT_NE(tight.window.right - tight.window.left,
            layout.window.right - layout.window.left);
  screen.windows_changed({{1, tight, false, nullptr}});
  EXPECT_TRUE(screen_has(screen, "Reset Drives"));
  EXPECT_TRUE(screen.awaits_paint());
  paint(screen, 1, drives, tight);
  EXPECT_FALSE(screen.awaits_paint());
  EXPECT_TRUE(screen_has(screen, "Reset Drives"));
}

// A screen that counts what it would send to the terminal.
class CountingScreen : public TtyScreen {
 public:
  using TtyScreen::present_busy;
  using TtyScreen::TtyScreen;
  int pushes = 0;

 protected:
  void push() override {
    screen();  // composed, as the terminal display does
    ++pushes;
  }
};

TEST(TtyScreenTest, PushesWaitUntilThePaintAndItsLookAreDrawn) {
  CountingScreen screen(100, 30, make_theme(16, true));
  const DialogTemplate& drives = program_template("DIALOGDRIVES");
  WindowLayout layout = screen.layout(drives, nullptr);
  screen.windows_changed({{1, layout, false, nullptr}});
  // Shown and still to be painted: a busy look for input sends nothing.
  screen.present_busy();
  EXPECT_EQ(screen.pushes, 0);
  // The paint's end (and the dispatch after it) sends nothing either: the
  // 3-D look is drawn after it.
  paint(screen, 1, drives, layout);
  screen.present(false);
  EXPECT_EQ(screen.pushes, 0);
  frame_controls(screen, 1, layout);
  // The program waits for input: the whole picture goes out, once.
  screen.present(true);
  EXPECT_EQ(screen.pushes, 1);
  screen.present(true);
  EXPECT_EQ(screen.pushes, 1);
}

TEST(TtyScreenTest, FocusAndGreyedStatesAreDistinctInColourAndMonochrome) {
  for (int colours : {16, 8, 0}) {
    TtyScreen screen(100, 30, make_theme(colours, true));
    const DialogTemplate& drives = program_template("DIALOGDRIVES");
    WindowLayout layout = screen.layout(drives, nullptr);
    screen.windows_changed({{1, layout, false, nullptr}});
    paint(screen, 1, drives, layout, /*focus=*/102, /*check=*/2);
    const Canvas& canvas = screen.screen();
    // C (focused, greyed) and D (greyed) in the first column (101 is the
    // label).
    int x = layout.client.left + layout.controls[1].left;
    const Cell& focused =
        canvas.at(x, layout.client.top + layout.controls[1].top);
    const Cell& plain =
        canvas.at(x, layout.client.top + layout.controls[2].top);
    EXPECT_EQ(focused.glyph, U'[');
    EXPECT_FALSE(focused.style == plain.style) << colours;
    if (colours == 0) {
      EXPECT_TRUE(plain.style.dim);
      EXPECT_TRUE(focused.style.reverse);
    } else {
      // As an 8-colour console shows them: the colour's low three bits,
      // bold for the bright half (the display's push does the same). A
      // greyed box is not drawn as a ticked one; the focus is not the
      // desktop's colour.
      const TtyTheme& theme = screen.theme();
      auto console = [](std::uint8_t c) { return std::pair{c & 7, c >= 8}; };
      EXPECT_NE(console(plain.style.fg), console(theme.text)) << colours;
      EXPECT_NE(focused.style.bg & 7, theme.desktop & 7) << colours;
      EXPECT_NE(focused.style.bg & 7, theme.face & 7) << colours;
    }
  }
}

TEST(TtyScreenTest, FillsKeepTextAndFramesNeverCoverALetter) {
  TtyScreen screen(100, 30, make_theme(16, true));
  const DialogTemplate& build = program_template("NBROBUILD");
  WindowLayout layout = screen.layout(build, nullptr);
  screen.windows_changed({{1, layout, false, nullptr}});
  paint(screen, 1, build, layout);
  int w = layout.client.right - layout.client.left;
  int h = layout.client.bottom - layout.client.top;
  // As the 3-D look does after the paint: the face, an edge round the
  // client area, and one-row frames on the controls' own edges.
  screen.fill(
      1, {0, 0, static_cast<std::int16_t>(w), static_cast<std::int16_t>(h)},
      RGB(192, 192, 192));
  screen.frame(
      1, {0, 0, static_cast<std::int16_t>(w), static_cast<std::int16_t>(h)},
      RGB(255, 255, 255), RGB(128, 128, 128));
  for (const RECT& r : layout.controls)
    screen.frame(1, r, RGB(128, 128, 128), RGB(255, 255, 255));
  for (const char* text : {"Total Files", "Drive     -->", "[ Cancel ]",
                           "Total Zips", "Arc File  -->"})
    EXPECT_TRUE(screen_has(screen, text)) << text;
  // The client area's edge is the window's border: no second line in it.
  std::vector<std::string> r = rows(screen);
  EXPECT_EQ(r[layout.client.top].find("─"), std::string::npos);
  // The notice's text line is two rows high, and so is its frame: the gaps
  // between its words stay gaps.
  const DialogTemplate& notice = program_template("ERROR_BOX");
  WindowLayout notice_layout = screen.layout(notice, nullptr);
  screen.windows_changed({{2, notice_layout, false, nullptr}});
  paint(screen, 2, notice, notice_layout, 0, 0,
        "User Aborted - Previous NEBRO.DAT retained");
  screen.frame(2, notice_layout.controls[0], RGB(128, 128, 128),
               RGB(255, 255, 255));
  EXPECT_TRUE(screen_has(screen, "User Aborted - Previous NEBRO.DAT retained"));
  for (const std::string& row : rows(screen)) {
    if (row.find("User Aborted") != std::string::npos) {
      EXPECT_EQ(row.find("─"), std::string::npos) << row;
    }
  }
  // No half frame is left under it either.
  EXPECT_FALSE(screen_has(screen, "▔▔"));
  screen.windows_changed({{1, layout, false, nullptr}});
  // Text drawn through the GDI lands in client coordinates.
  screen.text(1, 2, 0, "hello", RGB(0, 0, 0), RGB(192, 192, 192));
  EXPECT_NE(rows(screen)[layout.client.top].find("  hello  "),
            std::string::npos);
}

TEST(TtyScreenTest, MinimisedWindowShowsItsIconAndCaptionAtTheBottom) {
  TtyScreen screen(80, 24, make_theme(16, true));
  const DialogTemplate& drives = program_template("DIALOGDRIVES");
  const DialogTemplate& build = program_template("NBROBUILD");
  WindowLayout main_layout = screen.layout(drives, nullptr);
  WindowLayout build_layout = screen.layout(build, &main_layout.client);
  screen.windows_changed(
      {{1, main_layout, false, nullptr}, {2, build_layout, false, nullptr}});
  paint(screen, 1, drives, main_layout);
  paint(screen, 2, build, build_layout);
  ASSERT_TRUE(screen_has(screen, "Total Files"));

  const IconResource* icon = module_resources.icons[0];
  // Minimised: the owned progress dialog is hidden (USER leaves it out).
  screen.windows_changed({{1, main_layout, true, icon}});
  screen.paint_icon(1, icon);
  EXPECT_FALSE(screen_has(screen, "Total Files"));
  EXPECT_FALSE(screen_has(screen, "[▼]"));
  std::vector<std::string> r = rows(screen);
  EXPECT_NE(r[23].find("RiVizer for Windows"), std::string::npos);
  EXPECT_NE(r[19].find("▀▀▀▀▀▀▀▀"), std::string::npos);
  RECT at = screen.icon_rect(1);
  EXPECT_LE(at.top, 19);
  EXPECT_EQ(at.bottom, 24);
  // A window that is not minimised has no icon to click.
  EXPECT_EQ(screen.icon_rect(2).right, screen.icon_rect(2).left);

  // Restored: both come back as they were painted (on 80 columns the
  // progress dialog covers the drive boxes, not the caption).
  screen.windows_changed(
      {{1, main_layout, false, icon}, {2, build_layout, false, nullptr}});
  EXPECT_TRUE(screen_has(screen, "Total Files"));
  EXPECT_TRUE(screen_has(screen, "[▼]"));
  screen.window_destroyed(2);
  EXPECT_FALSE(screen_has(screen, "Total Files"));
}

TEST(TtyScreenTest, IconCellsTakeEachBlocksMostFrequentColour) {
  // Left half red over blue, right half green; one stray pixel per block.
  std::vector<std::uint8_t> pixels(32 * 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      pixels[y * 32 + x] = x >= 16 ? 10 : (y % 8) < 4 ? 9 : 12;
  pixels[0] = 15;
  IconResource icon{"T", 32, 32, pixels.data()};
  Canvas canvas(8, 4);
  draw_icon(canvas, 0, 0, 8, 4, icon, make_theme(16, true));
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 8; ++x) {
      const Cell& cell = canvas.at(x, y);
      EXPECT_EQ(cell.glyph, U'▀');
      EXPECT_EQ(cell.style.fg, x >= 4 ? 10 : 9) << x << "," << y;
      EXPECT_EQ(cell.style.bg, x >= 4 ? 10 : 12) << x << "," << y;
    }
  }
}

TEST(TtyScreenTest, WithoutUnicodeEveryGlyphIsAscii) {
  TtyScreen screen(100, 30, make_theme(8, false));
  const DialogTemplate& drives = program_template("DIALOGDRIVES");
  WindowLayout layout = screen.layout(drives, nullptr);
  screen.windows_changed({{1, layout, false, nullptr}});
  paint(screen, 1, drives, layout, 0, 2);
  screen.frame(1, {0, 0, 10, 10}, 0, 0);
  for (const std::string& row : rows(screen))
    for (char c : row) EXPECT_GE(static_cast<signed char>(c), 0) << row;
  // Greyed reads as neither ticked nor clear.
  EXPECT_TRUE(screen_has(screen, "[-] C"));
  EXPECT_TRUE(screen_has(screen, "[v]"));
  // The icon too: in colour, one colour a cell.
  screen.windows_changed({{1, layout, true, module_resources.icons[0]}});
  for (const std::string& row : rows(screen))
    for (char c : row) EXPECT_GE(static_cast<signed char>(c), 0) << row;
  EXPECT_TRUE(screen_has(screen, "RiVizer for Windows"));
}

}  // namespace
}  // namespace w16

namespace w16 {
namespace {

TEST(TtyScreenTest, ControlEdgesShowWholeAndNeverJoinIntoAGrid) {
  TtyScreen screen(100, 30, make_theme(16, true));
  const DialogTemplate& build = program_template("NBROBUILD");
  WindowLayout layout = screen.layout(build, nullptr);
  screen.windows_changed({{1, layout, false, nullptr}});
  paint(screen, 1, build, layout);
  // A frame that would cross a letter is left out whole: here one whose
  // top edge runs along the first row of texts.
  const RECT& first = layout.controls[0];  // 201
  screen.frame(1,
               {static_cast<std::int16_t>(first.left - 1), first.top,
                static_cast<std::int16_t>(first.right + 1),
                static_cast<std::int16_t>(first.top + 3)},
               0, 0);
  const RECT& cancel = layout.controls[13];  // 220
  const int cancel_row = layout.client.top + cancel.top;
  std::vector<std::string> r = rows(screen);
  for (int k = 0; k < cancel_row - 1; ++k)  // the button's own edges below
    for (const char* glyph : {"▁", "▔", "▕", "▏"})
      EXPECT_EQ(r[k].find(glyph), std::string::npos) << r[k];
  frame_controls(screen, 1, layout);
  r = rows(screen);
  const int row = layout.client.top + first.top;
  EXPECT_NE(r[row].find("▕Drive     -->▏"), std::string::npos) << r[row];
  EXPECT_NE(r[row].find("▕Total Files▏"), std::string::npos) << r[row];
  EXPECT_NE(r[row - 1].find(" ▁▁▁▁▁▁▁▁▁▁▁ "), std::string::npos) << r[row - 1];
  // The labels of one template width are equally wide: no ragged column.
  EXPECT_NE(r[row + 2].find("▕Total Dirs.▏"), std::string::npos) << r[row + 2];
  EXPECT_NE(r[row + 4].find("▕Total Zips ▏"), std::string::npos) << r[row + 4];
  EXPECT_NE(r[row + 2].find("▕Directory -> ▏"), std::string::npos)
      << r[row + 2];
  // Between Drive --> and Directory -> both edges: the upper one's bottom
  // (light) above the lower one's top (dark), in one row of half cells.
  EXPECT_NE(r[row + 1].find(" ▀▀▀▀▀▀▀▀▀▀▀▀▀ "), std::string::npos)
      << r[row + 1];
  const Canvas& canvas = screen.screen();
  const int x = layout.client.left + layout.controls[4].left;  // 205
  const std::uint8_t light = palette_index(RGB(255, 255, 255)),
                     dark = palette_index(RGB(128, 128, 128));
  EXPECT_EQ(canvas.at(x, row + 1).style.fg, light);
  EXPECT_EQ(canvas.at(x, row + 1).style.bg, dark);
  // In colour the edges are the 3-D look's: dark above, light below.
  EXPECT_EQ(canvas.at(x, row - 1).style.fg, dark);
  // The push button stands raised: light above and left, dark below and
  // right.
  EXPECT_NE(r[cancel_row].find("▕[ Cancel ]▏"), std::string::npos)
      << r[cancel_row];
  const int cx = layout.client.left + cancel.left;
  EXPECT_EQ(canvas.at(cx + 2, cancel_row - 1).glyph, U'▁');
  EXPECT_EQ(canvas.at(cx + 2, cancel_row - 1).style.fg, screen.theme().light);
  EXPECT_EQ(canvas.at(cx + 2, cancel_row + 1).glyph, U'▔');
  EXPECT_EQ(canvas.at(cx + 2, cancel_row + 1).style.fg, screen.theme().dark);
  EXPECT_EQ(canvas.at(cx - 1, cancel_row).style.fg, screen.theme().light);
  for (const std::string& line : r)
    for (const char* joint : {"┌", "├", "┤", "┬", "┴", "┼", "└", "┘", "┐"})
      EXPECT_EQ(line.find(joint), std::string::npos) << line;

  // Without colours the same shapes in plain lines.
  TtyScreen plain(100, 30, make_theme(0, true));
  plain.windows_changed({{1, layout, false, nullptr}});
  paint(plain, 1, build, layout);
  frame_controls(plain, 1, layout);
  r = rows(plain);
  EXPECT_NE(r[row].find("│Total Files│"), std::string::npos) << r[row];
  EXPECT_NE(r[row - 1].find(" ───────────  "), std::string::npos) << r[row - 1];
  // No ladder of rules: the rows between stacked controls stay blank.
  EXPECT_EQ(r[row + 1].find("─"), std::string::npos) << r[row + 1];
  EXPECT_NE(r[row + 7].find(" ───────────  "), std::string::npos) << r[row + 7];

  // Control frames are left out where the layout had no room for them.
  TtyScreen small(80, 14, make_theme(16, true));
  WindowLayout tight = small.layout(build, nullptr);
  ASSERT_FALSE(tight.control_frames);
  small.windows_changed({{1, tight, false, nullptr}});
  paint(small, 1, build, tight);
  frame_controls(small, 1, tight);
  for (const std::string& line : rows(small))
    for (const char* glyph : {"▁", "▕", "│"})
      EXPECT_EQ(line.find(glyph), std::string::npos) << line;
  EXPECT_TRUE(screen_has(small, "Total Files"));
  EXPECT_TRUE(screen_has(small, "Arc File  --> _"));
}

}  // namespace
}  // namespace w16

namespace w16 {
namespace {

// The row of the drive dialog's Ok button on the screen, and where it is.
std::string ok_row(TtyScreen& screen, const WindowLayout& layout, POINT* at) {
  const DialogTemplate& drives = program_template("DIALOGDRIVES");
  for (int i = 0; i < drives.control_count; ++i)
    if (drives.controls[i].id == IDOK) {
      const RECT& r = layout.controls[i];
      *at = {static_cast<std::int16_t>(layout.client.left + r.left + 2),
             static_cast<std::int16_t>(layout.client.top + r.top)};
    }
  return rows(screen)[at->y];
}

TEST(TtyScreenTest, AClickIsAPressAndAReleaseOnTheSameControl) {
  TtyScreen screen(100, 30, make_theme(16, true));
  const DialogTemplate& drives = program_template("DIALOGDRIVES");
  WindowLayout layout = screen.layout(drives, nullptr);
  screen.windows_changed({{1, layout, false, nullptr}});
  paint(screen, 1, drives, layout);
  POINT ok;
  const std::string up = ok_row(screen, layout, &ok);
  ASSERT_NE(up.find("[     Ok     ]"), std::string::npos) << up;
  const POINT desktop{0, 0};
  POINT click{};

  // Held on the button: drawn pressed, its label pushed along; off it, as
  // it was; back on it, pressed again; released there, a click.
  screen.mouse_down(ok);
  EXPECT_NE(rows(screen)[ok.y].find("[      Ok    ]"), std::string::npos)
      << rows(screen)[ok.y];
  screen.mouse_move(desktop);
  EXPECT_EQ(rows(screen)[ok.y], up);
  screen.mouse_move(ok);
  EXPECT_NE(rows(screen)[ok.y], up);
  ASSERT_TRUE(screen.mouse_up(ok, &click));
  EXPECT_EQ(click.x, ok.x);
  EXPECT_EQ(rows(screen)[ok.y], up);

  // Released off what was pressed, or pressed on nothing: no click.
  struct Case {
    const char* what;
    POINT press, release;
  } cases[] = {
      {"pressed on Ok, released on the desktop", ok, desktop},
      {"pressed on the desktop, released on Ok", desktop, ok},
      {"pressed on Ok, released on the box beside it",
       ok,
       {static_cast<std::int16_t>(layout.client.left + layout.controls[1].left),
        static_cast<std::int16_t>(layout.client.top + layout.controls[1].top)}},
  };
  for (const Case& c : cases) {
    screen.mouse_down(c.press);
    EXPECT_FALSE(screen.mouse_up(c.release, &click)) << c.what;
    EXPECT_EQ(rows(screen)[ok.y], up) << c.what;
  }
  // A press that is dropped (the terminal grew too small) clicks nothing;
  // nor does one under which another window came up.
  screen.mouse_down(ok);
  screen.cancel_press();
  EXPECT_FALSE(screen.mouse_up(ok, &click));
  screen.mouse_down(ok);
  WindowLayout notice = screen.layout(program_template("NBROBUILD"), nullptr);
  screen.windows_changed(
      {{1, layout, false, nullptr}, {2, notice, false, nullptr}});
  EXPECT_FALSE(screen.mouse_up(ok, &click));
}

TEST(TtyScreenTest, CaptionFollowsTheActivationWithoutARepaint) {
  TtyScreen screen(100, 30, make_theme(16, true));
  const DialogTemplate& drives = program_template("DIALOGDRIVES");
  const DialogTemplate& build = program_template("NBROBUILD");
  WindowLayout owner = screen.layout(drives, nullptr);
  WindowLayout progress = screen.layout(build, &owner.client);
  screen.windows_changed({{1, owner, false, nullptr}});
  screen.focus_changed(101);
  paint(screen, 1, drives, owner);
  int caption_row = owner.window.top + 1;
  auto caption_bg = [&] {
    int x = (owner.window.left + owner.window.right) / 2;
    return screen.screen().at(x, caption_row).style.bg;
  };
  const TtyTheme& theme = screen.theme();
  EXPECT_EQ(caption_bg(), theme.caption_bg);
  // The progress dialog comes up and takes the focus: the drive dialog's
  // caption goes inactive, unpainted; and back when the focus returns.
  screen.windows_changed(
      {{1, owner, false, nullptr}, {2, progress, false, nullptr}});
  paint(screen, 2, build, progress);
  screen.focus_changed(2);
  EXPECT_EQ(caption_bg(), theme.dark);
  screen.focus_changed(102);
  EXPECT_EQ(caption_bg(), theme.caption_bg);
}

}  // namespace
}  // namespace w16
