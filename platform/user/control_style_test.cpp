// Tests of the one decoding of control styles, and of USER painting a
// control as its style says (the null display's record).
#include "platform/user/control_style.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/user/null_display.h"
#include "platform/user/user.h"

namespace w16 {
namespace {

// Each row pairs a class and a style with the kind expected from control_kind. The class matters
// as much as the bits: type 0x02 is right-aligned text on a static but a check box on a button.
TEST(ControlStyleTest, KindAndAlignmentFromTheTypeBitsAlone) {
  // These window-style bits all lie above the low four, so control_type drops them: kChild |
  // SS_RIGHT still yields 2.
  constexpr DWORD kChild = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP;
  const struct {
    ControlClass cls;
    DWORD style;
    ControlKind kind;
  } cases[] = {
      {ControlClass::Static, SS_LEFT, ControlKind::StaticLeft},
      {ControlClass::Static, kChild | SS_CENTER, ControlKind::StaticCentre},
      {ControlClass::Static, kChild | SS_RIGHT, ControlKind::StaticRight},
      {ControlClass::Static, kChild | 0x03, ControlKind::Icon},
      // Other static types (simple, ...) draw their text left.
      {ControlClass::Static, 0x0B, ControlKind::StaticLeft},
      {ControlClass::Button, kChild | BS_PUSHBUTTON, ControlKind::PushButton},
      {ControlClass::Button, BS_DEFPUSHBUTTON, ControlKind::PushButton},
      {ControlClass::Button, BS_CHECKBOX, ControlKind::CheckBox},
      {ControlClass::Button, kChild | BS_AUTOCHECKBOX, ControlKind::CheckBox},
      {ControlClass::Button, 0x04, ControlKind::CheckBox},  // radio button
      {ControlClass::Button, BS_3STATE, ControlKind::CheckBox},
      {ControlClass::Button, BS_AUTO3STATE, ControlKind::CheckBox},
      {ControlClass::Button, 0x07, ControlKind::PushButton},  // group box
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    EXPECT_EQ(control_kind(c.cls, c.style), c.kind);
  }
  // Type 1 is SS_CENTER on a static and BS_DEFPUSHBUTTON on a button, so only the class check
  // separates this line from the next.
  EXPECT_TRUE(is_default_button(ControlClass::Button, kChild | 0x01));
  EXPECT_FALSE(is_default_button(ControlClass::Static, SS_CENTER));
  EXPECT_FALSE(is_check_box(ControlClass::Static, 0x02));
}

constexpr DWORD kShown = WS_CHILD | WS_VISIBLE;
// Template order is creation order, and the painted kinds are expected in that same order.
constexpr ControlTemplate kStyles[] = {
    {1, ControlClass::Static, kShown | SS_LEFT, "L", 0, 0, 40, 8},
    {2, ControlClass::Static, kShown | SS_CENTER, "C", 0, 10, 40, 8},
    {3, ControlClass::Static, kShown | SS_RIGHT, "R", 0, 20, 40, 8},
    {4, ControlClass::Button, kShown | BS_AUTOCHECKBOX, "X", 0, 30, 40, 10},
    {5, ControlClass::Button, kShown | BS_DEFPUSHBUTTON, "Ok", 0, 42, 40, 14},
};
// The final 5 must match the length of kStyles, since create_dialog reads that many entries.
// WS_VISIBLE matters too: a modeless dialog without it is created hidden.
constexpr DialogTemplate kStylesDialog = {
    "STYLES", WS_POPUP | WS_VISIBLE, "", "", 0, 0, 0, 60, 60, kStyles, 5};
constexpr const DialogTemplate* kDialogs[] = {&kStylesDialog};
const ResourceDirectory kResources = {kDialogs, 1, nullptr, 0};

// TRUE for WM_INITDIALOG asks for focus on the first tab stop; as kStyles has none, create_dialog
// focuses the dialog itself.
BOOL plain(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_INITDIALOG;
}

TEST(ControlStyleTest, PaintedControlsCarryTheKindTheirStyleSays) {
  reset_user();
  set_display(nullptr);
  // Must precede CreateDialog, which returns 0 when it finds no template of that name.
  register_module_resources(&kResources);
  null_display().set_recording(true);
  const HWND window = CreateDialog(1, "STYLES", 0, plain);
  ASSERT_NE(window, 0);
  // Invalidating and then updating forces a paint at once, without a message loop.
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
  std::vector<ControlKind> kinds;
  for (const DrawRecord& r : null_display().records())
    if (r.op == DrawRecord::Op::PaintControl) kinds.push_back(r.kind);
  null_display().set_recording(false);
  reset_user();
  // Stops the test here on a short record, because resize would otherwise pad the vector with
  // zero-valued kinds.
  ASSERT_GE(kinds.size(), 5u);
  kinds.resize(5);  // the first paint
  EXPECT_EQ(kinds, (std::vector<ControlKind>{
                       ControlKind::StaticLeft, ControlKind::StaticCentre,
                       ControlKind::StaticRight, ControlKind::CheckBox,
                       ControlKind::PushButton}));
}

}  // namespace
}  // namespace w16
