// The templates against the dialog tables they were drawn from: ids, kinds,
// styles, texts, positions, sizes and order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/resource.h"

namespace {

using w16::ControlClass;
using w16::ControlTemplate;
using w16::DialogTemplate;

// One expected control. Ids are written as plain numbers in the tests, not as the constants of
// control_ids.h, so a changed constant shows up as a failure instead of changing both sides alike.
struct Row {
  int id;
  ControlClass kind;
  DWORD style;
  std::string text;
  int x, y, cx, cy;
};

// Looks the template up by name in the real module directory, so the tests also cover its being
// listed there. Callers check for null before they use the result.
const DialogTemplate* find(const char* name) {
  return find_dialog(module_resources, name);
}

// Compares by position, so two swapped rows fail even when their contents are right.
void expect_controls(const DialogTemplate& dialog,
                     const std::vector<Row>& rows) {
  // Stops here when the sizes differ, since the loop would otherwise index past the shorter list.
  // A failed ASSERT leaves only this helper; the calling test carries on.
  ASSERT_EQ(dialog.control_count, static_cast<int>(rows.size())) << dialog.name;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ControlTemplate& c = dialog.controls[i];
    const Row& r = rows[i];
    // Lasts until the end of the iteration, so each failure below names its dialog, index and
    // expected id.
    SCOPED_TRACE(std::string(dialog.name) + " control #" + std::to_string(i) +
                 " id " + std::to_string(r.id));
    EXPECT_EQ(c.id, r.id);
    EXPECT_EQ(c.kind, r.kind);
    EXPECT_EQ(c.style, r.style);
    // Wrapped in std::string to compare characters, not addresses. An empty text must therefore be
    // "" in the template and not a null pointer.
    EXPECT_EQ(std::string(c.text), r.text);
    EXPECT_EQ(c.x, r.x);
    EXPECT_EQ(c.y, r.y);
    EXPECT_EQ(c.cx, r.cx);
    EXPECT_EQ(c.cy, r.cy);
  }
}

constexpr ControlClass S = ControlClass::Static;
constexpr ControlClass B = ControlClass::Button;
// Spelled out again because the constant of the same name in templates.cpp is private to that
// file; a change of style there then fails here.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

TEST(TemplatesTest, ResourceNamesAreBoundInTheirOrder) {
  // ASSERT, because the loops below read entries 0 to 3 without any further check.
  ASSERT_EQ(module_resources.dialog_count, 4);
  const char* names[] = {"DIALOGDRIVES", "ERROR_BOX", "ERROR_BOX_OK",
                         "NBROBUILD"};
  for (int i = 0; i < 4; ++i)
    EXPECT_STREQ(module_resources.dialogs[i]->name, names[i]);
  // The two notices are the ones whose texts a batch run writes to stderr.
  for (int i = 0; i < 4; ++i) {
    // True for "ERROR_BOX" and "ERROR_BOX_OK", the entries 1 and 2, and false for the two others.
    EXPECT_EQ(module_resources.dialogs[i]->notice,
              std::string(names[i]).starts_with("ERROR_BOX"))
        << names[i];
  }
}

TEST(TemplatesTest, DrivesDialog) {
  const DialogTemplate* d = find("DIALOGDRIVES");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->style, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_MINIMIZEBOX |
                          DS_MODALFRAME);
  // Already implied by the comparison above, but it states the rule by itself: the WS_CAPTION bits
  // do not bring a system menu along.
  EXPECT_EQ(d->style & WS_SYSMENU, 0u);
  EXPECT_STREQ(d->caption, "RiVizer for Windows");
  EXPECT_STREQ(d->font, "Helv");
  EXPECT_EQ(d->point_size, 8);
  EXPECT_EQ(d->x, 35);
  EXPECT_EQ(d->y, -6);
  EXPECT_EQ(d->cx, 252);
  EXPECT_EQ(d->cy, 134);

  const DWORD drive = kChild | WS_TABSTOP | BS_3STATE;
  const DWORD box = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;
  const DWORD button = kChild | WS_TABSTOP | BS_PUSHBUTTON;
  // The rows must be added in the template's order: the label, the drives column by column, then
  // the options and buttons.
  std::vector<Row> rows = {
      {101, S, kChild | WS_GROUP | SS_CENTER, "Drives", 13, 12, 145, 8}};
  // The drive columns as the table gives them: letters, x, first-column ys.
  struct Column {
    // One letter for each entry of `ys`; the loop below stops at the end of the letters and does
    // not check the size of `ys`.
    const char* letters;
    int x;
    std::vector<int> ys;
  };
  // U stands apart from V to Z because its x is 139 and theirs is 138; a column has only one x.
  const std::vector<Column> columns = {
      {"CDEFGH", 15, {30, 46, 61, 76, 91, 106}},
      {"IJKLMN", 56, {30, 45, 60, 75, 90, 105}},
      {"OPQRST", 99, {30, 45, 60, 75, 90, 105}},
      {"U", 139, {30}},
      {"VWXYZ", 138, {45, 60, 75, 90, 105}},
  };
  for (const Column& col : columns)
    for (std::size_t i = 0; col.letters[i]; ++i) {
      // The letters count on from C = 102 across the columns: V is 19 letters after C, so 121, and
      // Z gets 125, just below the 126 of the next row.
      const int id = 102 + (col.letters[i] - 'C');
      rows.push_back({id, B, drive, std::string(1, col.letters[i]), col.x,
                      col.ys[i], 20, 10});
    }
  rows.push_back({126, B, box, "Catalog Zip Files", 174, 23, 66, 10});
  rows.push_back({127, B, box, "Catalog Arc Files", 174, 36, 66, 10});
  rows.push_back({1, B, button, "Ok", 189, 66, 52, 14});
  rows.push_back({2, B, button, "Cancel", 189, 86, 52, 14});
  rows.push_back({129, B, button, "Reset Drives", 189, 107, 52, 14});
  // Number 128 comes after 129, as it does in the template; sorting these rows by id would break
  // the comparison.
  rows.push_back({128, B, box, "Save Settings", 174, 9, 66, 10});
  expect_controls(*d, rows);
}

TEST(TemplatesTest, Notices) {
  const DialogTemplate* timed = find("ERROR_BOX");
  const DialogTemplate* with_ok = find("ERROR_BOX_OK");
  ASSERT_NE(timed, nullptr);
  ASSERT_NE(with_ok, nullptr);
  // Only what the two notices share is checked in the loop; sizes and controls differ and follow
  // one by one.
  for (const DialogTemplate* d : {timed, with_ok}) {
    SCOPED_TRACE(d->name);
    EXPECT_EQ(d->style, WS_POPUP | WS_BORDER);
    EXPECT_STREQ(d->caption, "");
    EXPECT_STREQ(d->font, "");
    EXPECT_EQ(d->x, 64);
    EXPECT_EQ(d->y, 56);
  }
  EXPECT_EQ(timed->cx, 187);
  EXPECT_EQ(timed->cy, 32);
  EXPECT_EQ(with_ok->cx, 118);
  EXPECT_EQ(with_ok->cy, 45);
  expect_controls(*timed, {{302, S, kChild | SS_CENTER, "", 7, 11, 175, 10}});
  // The Ok button is a tab stop but not the default button.
  expect_controls(*with_ok, {{302, S, kChild | SS_CENTER, "", 7, 11, 104, 10},
                             {1, B, kChild | WS_TABSTOP | BS_PUSHBUTTON, "Ok",
                              45, 27, 32, 12}});
}

// Checks the frame of the progress dialog first, then all 17 controls with their starting texts,
// such as "0" for the totals and "_" for the archive names.
TEST(TemplatesTest, ProgressDialog) {
  const DialogTemplate* d = find("NBROBUILD");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->style, WS_POPUP | WS_VISIBLE | DS_MODALFRAME);
  EXPECT_STREQ(d->caption, "");
  EXPECT_STREQ(d->font, "Helv");
  EXPECT_EQ(d->point_size, 8);
  EXPECT_EQ(d->x, 63);
  EXPECT_EQ(d->y, 1);
  EXPECT_EQ(d->cx, 205);
  EXPECT_EQ(d->cy, 93);
  const DWORD label = kChild | WS_GROUP | SS_LEFT;
  // The fields 208, 214 and 216 follow the button 220, as in the template. The spaces inside the
  // label texts count too, since the texts are compared exactly.
  expect_controls(*d, {
                          {201, S, label, "Drive     -->", 74, 12, 39, 8},
                          {202, S, label, "C", 116, 12, 79, 8},
                          {203, S, label, "Directory ->", 74, 24, 39, 8},
                          {204, S, label, "\\", 116, 24, 79, 8},
                          {205, S, label, "Total Files", 10, 12, 36, 8},
                          {206, S, label, "0", 49, 12, 22, 8},
                          {207, S, label, "Total Dirs.", 10, 24, 36, 8},
                          {209, S, label, "Zip File  -->", 74, 37, 39, 8},
                          {210, S, label, "_", 116, 37, 79, 8},
                          {211, S, label, "Arc File  -->", 74, 49, 39, 8},
                          {212, S, label, "_", 116, 49, 79, 8},
                          {213, S, label, "Total Zips", 10, 37, 36, 8},
                          {215, S, label, "Total Arcs", 10, 49, 36, 8},
                          {220, B, kChild | WS_TABSTOP | BS_PUSHBUTTON,
                           "Cancel", 85, 74, 40, 14},
                          {208, S, label, "0", 49, 24, 22, 8},
                          {214, S, label, "0", 49, 37, 22, 8},
                          {216, S, label, "0", 49, 49, 22, 8},
                      });
}

// Checks the picture's form and not its content: size, colour range, and that it is not blank.
TEST(TemplatesTest, IconIsA32By32SixteenColourPicture) {
  ASSERT_EQ(module_resources.icon_count, 1);
  const w16::IconResource* icon = module_resources.icons[0];
  EXPECT_STREQ(icon->name, "ICON2");
  // Width and height are asserted first because the loop reads 32 * 32 pixels through a bare
  // pointer.
  ASSERT_EQ(icon->width, 32);
  ASSERT_EQ(icon->height, 32);
  bool more_than_one_colour = false;
  for (int i = 0; i < 32 * 32; ++i) {
    // Sixteen colours allow the indices 0 to 15. ASSERT ends the test at the first bad pixel
    // instead of reporting up to 1024 of them.
    ASSERT_LT(icon->pixels[i], 16) << "pixel " << i;
    // Pixel 0 is background, index 15, so one drawn pixel of another colour is enough to set the
    // flag.
    if (icon->pixels[i] != icon->pixels[0]) more_than_one_colour = true;
  }
  EXPECT_TRUE(more_than_one_colour);
}

}  // namespace
