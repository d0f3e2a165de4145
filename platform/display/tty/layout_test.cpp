// Tests of the cell layout: the rule on small templates, and the program's
// own dialogs drawn whole against the pictures they must give.
#include "platform/display/tty/layout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/display/tty/tty_window.h"
#include "platform/resource.h"
#include "platform/user/control_style.h"
#include "testing/program_templates.h"

namespace w16 {
namespace {

// The cases sit on exact halves, where the rule shows. 10/4 has quotient 2 and remainder 2, a tie,
// and 2 is even, so it stays 2; 6/4 ties at quotient 1, which is odd, and goes up to 2. For -2/4
// the floor is -1 with remainder 2, again a tie on an odd quotient, so it rounds to 0 while the
// floor stays -1.
TEST(LayoutTest, RoundingIsHalfToEvenAndFloorsNegatives) {
  struct Case {
    int n, d, rounded, floored;
  } cases[] = {{10, 4, 2, 2},    {138, 4, 34, 34}, {174, 4, 44, 43},
               {139, 4, 35, 34}, {-6, 8, -1, -1},  {-2, 4, 0, -1},
               {0, 8, 0, 0},     {6, 4, 2, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(round_div(c.n, c.d), c.rounded) << c.n << "/" << c.d;
    EXPECT_EQ(floor_div(c.n, c.d), c.floored) << c.n << "/" << c.d;
  }
}

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kBox = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;
// own_width reserves ten cells for a numeric text only in a left-aligned static, so the number
// case below depends on this style.
constexpr DWORD kLeft = kChild | SS_LEFT;

// The template points into `controls` and does not own them, so the vector must outlive every use
// of the result; a temporary would be gone after the calling expression. The casts are needed
// because brace initialisation rejects narrowing from int and size_t.
DialogTemplate dialog_of(const std::vector<ControlTemplate>& controls, int cx,
                         int cy) {
  return DialogTemplate{"T",
                        WS_POPUP,
                        "",
                        "",
                        0,
                        0,
                        0,
                        static_cast<std::int16_t>(cx),
                        static_cast<std::int16_t>(cy),
                        controls.data(),
                        static_cast<int>(controls.size())};
}

// The rule on small cases: each row of the table is a template and the
// columns every control must get.
TEST(LayoutTest, ColumnsArePushedOnlyWhereTextWouldRunIntoTheNext) {
  using S = ControlClass;
  struct Case {
    // Printed with a failed check, to tell which row of the table broke.
    const char* what;
    std::vector<ControlTemplate> controls;
    // In template order, as layout_dialog returns its controls, not sorted from left to right.
    std::vector<int> columns;
    // The client area's width: the furthest text end plus one blank. In the long label case the
    // label starts at round(10/4) = 2 and takes 11 cells and a blank, so the next column moves
    // from 12 to 14; its field is 20/4 = 5 cells wide, and 14 + 5 + 1 = 20.
    int width;
  } cases[] = {
      {"room enough: x/4",
       {{1, S::Static, kLeft, "ab", 0, 0, 8, 8},
        {2, S::Static, kLeft, "cd", 40, 0, 8, 8}},
       {0, 10},
       13},
      {"a long label pushes the next column",
       {{1, S::Static, kLeft, "Total Files", 10, 0, 36, 8},
        {2, S::Static, kLeft, "x", 49, 0, 20, 8}},
       {2, 14},
       20},
      {"a number gets room for ten digits",
       {{1, S::Static, kLeft, "0", 0, 0, 8, 8},
        {2, S::Static, kLeft, "next", 12, 0, 8, 8}},
       {0, 11},
       16},
      {"different rows do not push each other",
       {{1, S::Static, kLeft, "a long long text", 0, 0, 8, 8},
        {2, S::Static, kLeft, "b", 8, 8, 8, 8}},
       {0, 2},
       17},
      {"edges closer than 3 units share one column, pushed together",
       {{1, S::Static, kLeft, "wide label", 0, 0, 8, 8},
        {2, S::Button, kBox, "C", 20, 0, 20, 8},
        {3, S::Button, kBox, "D", 22, 8, 20, 8}},
       {0, 11, 11},
       17},
      {"a push carries on to the columns beyond",
       {{1, S::Static, kLeft, "abcdefghij", 0, 0, 8, 8},
        {2, S::Static, kLeft, "klmnopqrst", 8, 0, 8, 8},
        {3, S::Static, kLeft, "u", 16, 0, 8, 8}},
       {0, 11, 22},
       25},
      {"a field keeps its template's width, and the dialog widens for it",
       {{1, S::Static, kLeft, "Name", 0, 0, 20, 8},
        {2, S::Static, kLeft, "_", 24, 0, 80, 8}},
       {0, 6},
       27},
  };
  for (const Case& c : cases) {
    // 40 units are only 10 cells, less than any width expected above, so each expected width comes
    // from the controls and not from the dialog's own size.
    DialogCells cells = layout_dialog(dialog_of(c.controls, 40, 16));
    std::vector<int> columns;
    for (const ControlCells& control : cells.controls)
      columns.push_back(control.column);
    EXPECT_EQ(columns, c.columns) << c.what;
    EXPECT_EQ(cells.width, c.width) << c.what;
  }
}

// A row is the floor of y/8, so y = 7 stays on row 0 and y = 8 starts row 1. Plain integer
// division would turn -3 into row 0, on top of "a"; the floor keeps it above the client area at
// -1. The height rounds up instead: (17 + 7) / 8 = 3, so a partly used last row still counts.
TEST(LayoutTest, RowsFloorAndHeightCeils) {
  std::vector<ControlTemplate> controls = {
      {1, ControlClass::Static, kLeft, "a", 0, 7, 8, 8},
      {2, ControlClass::Static, kLeft, "b", 0, 8, 8, 8},
      {3, ControlClass::Static, kLeft, "c", 0, -3, 8, 8}};
  DialogCells cells = layout_dialog(dialog_of(controls, 8, 17));
  EXPECT_EQ(cells.controls[0].row, 0);
  EXPECT_EQ(cells.controls[1].row, 1);
  EXPECT_EQ(cells.controls[2].row, -1);
  EXPECT_EQ(cells.height, 3);
}

TEST(LayoutTest, ButtonsFillTheirWidthAndShareTheirColumnsWidest) {
  // The brackets take two of the cells: width 8 leaves 6, and "Ok" gets (6 - 2) / 2 = 2 blanks on
  // either side. Width 5 leaves 3, which cuts "Cancel" to "Can".
  EXPECT_EQ(button_cells("Ok", 8), "[  Ok  ]");
  EXPECT_EQ(button_cells("Cancel", 10), "[ Cancel ]");
  EXPECT_EQ(button_cells("Cancel", 5), "[Can]");
  // The indexes checked below are positions in the template, not control ids.
  DialogCells cells = layout_dialog(program_template("DIALOGDRIVES"));
  // Ok, Cancel and Reset Drives: 52 units is 13 cells, but "Reset Drives"
  // needs 14, and the column's buttons line up.
  for (int i : {27, 28, 29}) EXPECT_EQ(cells.controls[i].width, 14) << i;
  EXPECT_EQ(check_box_cells(0, "C"), "[ ] C");
  EXPECT_EQ(check_box_cells(1, "C"), "[X] C");
  EXPECT_EQ(check_box_cells(2, "C"), "[\u2591] C");
}

// ---- The program's dialogs, drawn whole -------------------------------------

struct Shown {
  std::map<int, std::string> texts;  // control id -> text (else template's)
  // An id with no entry is drawn with state 0, unchecked.
  std::map<int, int> checks;         // control id -> state
};

// Draws a template as the terminal display would in its compact layout (no
// room for control frames), onto a canvas of the window's size, with no
// colour (the glyphs are what is compared).
std::vector<std::string> picture(const DialogTemplate& tmpl,
                                 const Shown& shown) {
  // The layout is worked out from the template's own texts; the texts in `shown` come in only when
  // the controls are drawn. A longer value therefore never moves a column, it can only fill or
  // overrun its field.
  WindowLayout layout = tty_layout(tmpl, nullptr, 200, 100, false);
  int width = layout.window.right - layout.window.left;
  int height = layout.window.bottom - layout.window.top;
  Canvas canvas(width, height);
  TtyTheme theme = make_theme(0, true);
  // Filled by position, so a change to the order of WindowPaint's fields has to be followed here.
  WindowPaint paint{tmpl.caption, template_has_caption(tmpl),
                    true,         (tmpl.style & WS_MINIMIZEBOX) != 0,
                    true,         0};
  // The window goes down before its controls, so that nothing it paints can cover them.
  draw_window(canvas, layout, paint, theme);
  // The canvas starts at the window's corner, while the control rectangles count from the client
  // area's corner. Subtracting the window's position also keeps the picture independent of where
  // the layout put the window on the screen.
  POINT origin = {
      static_cast<std::int16_t>(layout.client.left - layout.window.left),
      static_cast<std::int16_t>(layout.client.top - layout.window.top)};
  for (int i = 0; i < tmpl.control_count; ++i) {
    const ControlTemplate& c = tmpl.controls[i];
    ControlPaint control{};
    control.kind = control_kind(c.kind, c.style);
    control.rect = layout.controls[i];
    // The presence of the id decides, so an empty string in `texts` replaces the template's text
    // too.
    auto text = shown.texts.find(c.id);
    control.text = text != shown.texts.end() ? text->second : c.text;
    auto check = shown.checks.find(c.id);
    control.check = check != shown.checks.end() ? check->second : 0;
    control.enabled = true;
    draw_control(canvas, origin, control, theme);
  }
  return canvas.rows({0, 0, static_cast<std::int16_t>(width),
                      static_cast<std::int16_t>(height)});
}

TEST(LayoutTest, DriveDialogShowsEveryTextWhole) {
  Shown shown;
  shown.checks = {{102, 1}, {103, 1}, {104, 0}, {128, 1}};
  // These 21 ids are the greyed boxes F to Z in the picture.
  for (int id = 105; id <= 125; ++id) shown.checks[id] = 2;
  std::vector<std::string> expected = {
      "╔══════════════════════════════════════════════════════════════════╗",
      "║                       RiVizer for Windows                    [▼] ║",
      "╟──────────────────────────────────────────────────────────────────╢",
      "║                                                                  ║",
      "║                  Drives                    [X] Save Settings     ║",
      "║                                            [ ] Catalog Zip Files ║",
      "║    [X] C     [░] I      [░] O    [░] U                           ║",
      "║                                            [ ] Catalog Arc Files ║",
      "║    [X] D     [░] J      [░] P    [░] V                           ║",
      "║                                                                  ║",
      "║    [ ] E     [░] K      [░] Q    [░] W                           ║",
      "║                                               [     Ok     ]     ║",
      "║    [░] F     [░] L      [░] R    [░] X                           ║",
      "║                                               [   Cancel   ]     ║",
      "║    [░] G     [░] M      [░] S    [░] Y                           ║",
      "║                                                                  ║",
      "║    [░] H     [░] N      [░] T    [░] Z        [Reset Drives]     ║",
      "║                                                                  ║",
      "║                                                                  ║",
      "║                                                                  ║",
      "╚══════════════════════════════════════════════════════════════════╝",
  };
  // Whole vectors are compared, so a missing or extra row fails as well as a wrong cell.
  EXPECT_EQ(picture(program_template("DIALOGDRIVES"), shown), expected);
}

TEST(LayoutTest, ProgressDialogLeavesRoomForGrowingFields) {
  Shown shown;
  shown.texts = {{206, "312345"},    {208, "20812"}, {214, "3"},
                 {216, "0"},         {202, "C"},     {204, "C:\\DOS\\BIN"},
                 {210, "TOOLS.ZIP"}, {212, "_"}};
  // Each value field keeps the 20 cells of its template, so a path or an
  // archive's name shows as far as it would have.
  std::vector<std::string> expected = {
      "╔════════════════════════════════════════════════════════════╗",
      "║                                                            ║",
      "║  Total Files 312345     Drive     --> C                    ║",
      "║                                                            ║",
      "║  Total Dirs. 20812      Directory ->  C:\\DOS\\BIN           ║",
      "║  Total Zips  3          Zip File  --> TOOLS.ZIP            ║",
      "║                                                            ║",
      "║  Total Arcs  0          Arc File  --> _                    ║",
      "║                                                            ║",
      "║                                                            ║",
      "║                     [ Cancel ]                             ║",
      "║                                                            ║",
      "║                                                            ║",
      "╚════════════════════════════════════════════════════════════╝",
  };
  EXPECT_EQ(picture(program_template("NBROBUILD"), shown), expected);
  // The largest count and a long path still fit beside their labels; a
  // path longer than its field is cut at the field's end.
  shown.texts[206] = "4294967295";
  // The field has 20 cells, and "C:\A_VERY_LONG\PATH\" is exactly 20 characters, so the cut falls
  // right after the last backslash shown.
  shown.texts[204] = "C:\\A_VERY_LONG\\PATH\\THAT_IS_CUT";
  std::vector<std::string> wide = picture(program_template("NBROBUILD"), shown);
  EXPECT_EQ(wide[2],
            "║  Total Files 4294967295 Drive     --> C                    ║");
  EXPECT_EQ(
      wide[4],
      "║  Total Dirs. 20812      Directory ->  C:\\A_VERY_LONG\\PATH\\ ║");
}

TEST(LayoutTest, NoticesWrapTheirTextInsideTheirHeight) {
  Shown shown;
  // At 41 characters this fits on one line of the 47 cells between the borders; the rest of the
  // static's rows stay blank.
  shown.texts = {{302, "RiVizer finished - 312345 files processed"}};
  std::vector<std::string> expected = {
      "╔═══════════════════════════════════════════════╗",
      "║                                               ║",
      "║   RiVizer finished - 312345 files processed   ║",
      "║                                               ║",
      "║                                               ║",
      "╚═══════════════════════════════════════════════╝",
  };
  EXPECT_EQ(picture(program_template("ERROR_BOX"), shown), expected);
  // 32 characters cannot fit the 30 cells between the borders, so the last word wraps to a second
  // row, and each row is centred by itself.
  shown.texts = {{302, "Cannot open temporary data file!"}};
  std::vector<std::string> ok =
      picture(program_template("ERROR_BOX_OK"), shown);
  // An assertion that stops the test, because the rows below are read by index and must exist.
  ASSERT_EQ(ok.size(), 8u);
  EXPECT_EQ(ok[2], "║  Cannot open temporary data  ║");
  EXPECT_EQ(ok[3], "║            file!             ║");
  EXPECT_EQ(ok[4], "║           [  Ok  ]           ║");
}

}  // namespace
}  // namespace w16

namespace w16 {
namespace {

// The rectangle with its frame: {2, 2, 5, 3} becomes {1, 1, 6, 4}. Right and bottom are exclusive,
// so adding one takes in one more cell. The arithmetic is done in int, hence the casts back to 16
// bits.
RECT outset(const RECT& r) {
  return {static_cast<std::int16_t>(r.left - 1),
          static_cast<std::int16_t>(r.top - 1),
          static_cast<std::int16_t>(r.right + 1),
          static_cast<std::int16_t>(r.bottom + 1)};
}
// The comparisons are strict because right and bottom are exclusive: a rectangle ending at column
// 5 and one starting at column 5 are neighbours and share no cell.
bool meets(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom &&
         b.top < a.bottom;
}
// Whether the one-cell ring round `r` (its frame) crosses `other`'s cells.
bool ring_meets(const RECT& r, const RECT& other) {
  RECT o = outset(r);
  // Top, bottom, left and right strips; the corners belong to two strips each, which does no harm
  // to a yes or no answer. For r = {2, 2, 5, 3} the top strip is {1, 1, 6, 2} and the right one
  // {5, 1, 6, 4}. Only the other control's cells are tested, not its ring, since two frames may
  // share a row.
  const RECT sides[] = {{o.left, o.top, o.right, r.top},
                        {o.left, r.bottom, o.right, o.bottom},
                        {o.left, o.top, r.left, o.bottom},
                        {r.right, o.top, o.right, o.bottom}};
  for (const RECT& s : sides)
    if (meets(s, other)) return true;
  return false;
}

TEST(LayoutTest, FramedLayoutLeavesEveryControlARingOfItsOwn) {
  for (const char* name :
       {"DIALOGDRIVES", "NBROBUILD", "ERROR_BOX", "ERROR_BOX_OK"}) {
    SCOPED_TRACE(name);
    const DialogTemplate& tmpl = program_template(name);
    WindowLayout framed = tty_layout(tmpl, nullptr, 100, 30);
    // Stops here if the frames were dropped, as the distances checked below hold only for the
    // framed layout.
    ASSERT_TRUE(framed.control_frames);
    WindowLayout compact = tty_layout(tmpl, nullptr, 100, 30, false);
    EXPECT_FALSE(compact.control_frames);
    const int w = framed.client.right - framed.client.left;
    const int h = framed.client.bottom - framed.client.top;
    // The same template laid out directly, to check that tty_layout's rectangles keep the row
    // counts layout_dialog gave.
    DialogCells cells = layout_dialog(tmpl, true);
    for (std::size_t i = 0; i < framed.controls.size(); ++i) {
      const RECT& r = framed.controls[i];
      // Inside the client area's edge, with no text cut: each control has
      // at least the cells its compact self has.
      EXPECT_GE(r.left, 2) << i;
      // Two cells on every side: one for the control's frame and one for the client area's own
      // edge.
      EXPECT_GE(r.top, 2) << i;
      EXPECT_LE(r.right + 2, w) << i;
      EXPECT_LE(r.bottom + 2, h) << i;
      const RECT& c = compact.controls[i];
      EXPECT_GE(r.right - r.left, c.right - c.left) << i;
      EXPECT_EQ(cells.controls[i].height, r.bottom - r.top) << i;
      // Both orders of a pair are tried because the test is not symmetric: a control lying well
      // inside another misses the outer one's ring, but its own ring crosses the outer one's
      // cells.
      for (std::size_t j = 0; j < framed.controls.size(); ++j)
        if (j != i) {
          EXPECT_FALSE(ring_meets(r, framed.controls[j])) << i << " " << j;
        }
    }
  }
}

TEST(LayoutTest, FramesGoFirstOnAScreenTooSmallForThem) {
  const DialogTemplate& drives = program_template("DIALOGDRIVES");
  WindowLayout compact = tty_layout(drives, nullptr, 100, 30, false);
  // Sizes are measured from real layouts on a roomy screen rather than written as numbers, so the
  // cases below follow the template if it changes.
  const int compact_w = compact.window.right - compact.window.left;
  const int compact_h = compact.window.bottom - compact.window.top;
  WindowLayout framed = tty_layout(drives, nullptr, 100, 30);
  const int framed_w = framed.window.right - framed.window.left;
  const int framed_h = framed.window.bottom - framed.window.top;
  ASSERT_TRUE(framed.control_frames);
  // The program's main dialog keeps its frames on an 80 x 24 terminal.
  EXPECT_TRUE(tty_layout(drives, nullptr, 80, 24).control_frames);
  // The limit is exact in each direction: a screen just as large as the framed window keeps the
  // frames, and one column or one row less drops them. The last case is a screen that just holds
  // the compact window.
  struct Case {
    int width, height;
    bool frames;
  } cases[] = {
      {framed_w, framed_h, true},
      {framed_w - 1, framed_h, false},
      {framed_w, framed_h - 1, false},
      {compact_w, compact_h, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    WindowLayout l = tty_layout(drives, nullptr, c.width, c.height);
    EXPECT_EQ(l.control_frames, c.frames);
    if (!c.frames) {
      // Without frames the window must shrink to its compact width, not stay at the framed width
      // and be cut by the screen.
      EXPECT_EQ(l.window.right - l.window.left, compact_w);
    }
  }
}

}  // namespace
}  // namespace w16
