// control_style.h: what a control's style says, decoded in one place for
// USER, the dialog manager and every display: the kind it is drawn as (and
// a static's alignment), whether it is a check box or the default button.
#pragma once

#include "platform/resource.h"
#include "platform/user/display.h"
#include "platform/win16.h"

namespace w16 {

// The type field of a static's or a button's style: its low four bits.
constexpr DWORD control_type(DWORD style) { return style & 0x0F; }

// A button that holds a check state: check boxes, three-state boxes and
// radio buttons (types BS_CHECKBOX to BS_AUTO3STATE).
constexpr bool is_check_box(ControlClass cls, DWORD style) {
  return cls == ControlClass::Button && control_type(style) >= BS_CHECKBOX &&
         control_type(style) <= BS_AUTO3STATE;
}

constexpr bool is_default_button(ControlClass cls, DWORD style) {
  return cls == ControlClass::Button && control_type(style) == BS_DEFPUSHBUTTON;
}

// The static type that shows an icon (SS_ICON).
constexpr DWORD kStaticIconType = 0x03;

// How a control is drawn: a static as an icon or by its alignment (any
// other type but SS_CENTER and SS_RIGHT is left-aligned text), a button as
// a check box or else as a push button.
constexpr ControlKind control_kind(ControlClass cls, DWORD style) {
  if (cls == ControlClass::Static) {
    switch (control_type(style)) {
      case SS_CENTER:
        return ControlKind::StaticCentre;
      case SS_RIGHT:
        return ControlKind::StaticRight;
      case kStaticIconType:
        return ControlKind::Icon;
      default:
        return ControlKind::StaticLeft;
    }
  }
  return is_check_box(cls, style) ? ControlKind::CheckBox
                                  : ControlKind::PushButton;
}

// A static whose template text is a number shows a count: a display gives
// it room for kNumberDigits digits (a 32-bit count), whatever width its
// template has.
constexpr int kNumberDigits = 10;
constexpr bool shows_number(const ControlTemplate& control) {
  if (control.kind != ControlClass::Static || !control.text || !*control.text)
    return false;
  for (const char* p = control.text; *p; ++p)
    if (*p < '0' || *p > '9') return false;
  return true;
}

}  // namespace w16
