// user_test_support.h: test templates and a fixture for USER's tests (header
// only: the test binary alone includes it): a
// fresh headless USER with a manual clock, a stall handler that throws, and
// a record of the messages that test procedures receive.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/resource.h"
#include "platform/user/display.h"
#include "platform/user/null_display.h"
#include "platform/user/user.h"

namespace user_test {

// Thrown by the fixture's stall handler, so a stall ends the test, not the
// process.
struct Stalled {
  std::string reason;
};

// A message as a test procedure saw it.
struct Seen {
  HWND window;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
  bool operator==(const Seen&) const = default;
};

// Control numbers of the test templates.
constexpr int kText = 10;    // left static
constexpr int kCentre = 11;  // centred static
constexpr int kAuto = 20;    // automatic check box
constexpr int kThree = 21;   // three-state, never changes itself
constexpr int kAuto3 = 22;   // automatic three-state
constexpr int kPush = 30;    // push button, not a tab stop
constexpr int kGo = 40;      // the note's second button

// What a test procedure does with a message: return nonzero for handled.
using Handler = std::function<BOOL(HWND, UINT, WPARAM, LPARAM)>;

class UserTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A procedure that records every message it gets into seen() and then
  // asks the handler installed for its template (if any).
  static BOOL recording_proc(HWND, UINT, WPARAM, LPARAM);
  static void on(const std::string& template_name, Handler handler);
  static std::vector<Seen>& seen();
  // The messages `window` got, in order, leaving out the ones in `skip`.
  static std::vector<UINT> messages_of(HWND window,
                                       const std::vector<UINT>& skip = {});
  void script(const std::string& text);
};

// "MAIN": caption and minimise box; statics, the three kinds of check box,
// Ok, Cancel and a button. "NOTE": a caption-less notice with Ok and Go.
// "PROGRESS": a modeless dialog with one Cancel button (id 2).

namespace detail {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

inline constexpr w16::ControlTemplate kMainControls[] = {
    {kText, w16::ControlClass::Static, kChild | SS_LEFT, "Label", 4, 4, 40, 8},
    {kCentre, w16::ControlClass::Static, kChild | SS_CENTER, "Centre", 50, 4,
     40, 8},
    {kAuto, w16::ControlClass::Button, kChild | WS_TABSTOP | BS_AUTOCHECKBOX,
     "A", 4, 20, 20, 10},
    {kThree, w16::ControlClass::Button, kChild | WS_TABSTOP | BS_3STATE, "B",
     30, 20, 20, 10},
    {kAuto3, w16::ControlClass::Button, kChild | WS_TABSTOP | BS_AUTO3STATE,
     "C", 56, 20, 20, 10},
    {IDOK, w16::ControlClass::Button, kChild | WS_TABSTOP | BS_PUSHBUTTON, "Ok",
     4, 40, 32, 14},
    {IDCANCEL, w16::ControlClass::Button, kChild | WS_TABSTOP | BS_PUSHBUTTON,
     "Cancel", 40, 40, 32, 14},
    {kPush, w16::ControlClass::Button, kChild | BS_PUSHBUTTON, "Push", 76, 40,
     32, 14},
};
inline constexpr w16::DialogTemplate kMain = {
    "MAIN",
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_MINIMIZEBOX | DS_MODALFRAME,
    "Main",
    "",
    0,
    10,
    10,
    120,
    60,
    kMainControls,
    std::size(kMainControls)};

inline constexpr w16::ControlTemplate kNoteControls[] = {
    {302, w16::ControlClass::Static, kChild | SS_CENTER, "", 7, 11, 104, 10},
    {IDOK, w16::ControlClass::Button, kChild | WS_TABSTOP | BS_PUSHBUTTON, "Ok",
     45, 27, 32, 12},
    {kGo, w16::ControlClass::Button, kChild | BS_PUSHBUTTON, "Go", 80, 27, 32,
     12},
};
inline constexpr w16::DialogTemplate kNote = {
    "NOTE",        WS_POPUP | WS_BORDER,    "", "", 0, 64, 56, 118, 45,
    kNoteControls, std::size(kNoteControls)};

inline constexpr w16::ControlTemplate kProgressControls[] = {
    {201, w16::ControlClass::Static, kChild | SS_LEFT, "0", 4, 4, 40, 8},
    {IDCANCEL, w16::ControlClass::Button, kChild | WS_TABSTOP | BS_PUSHBUTTON,
     "Cancel", 4, 20, 40, 14},
};
inline constexpr w16::DialogTemplate kProgress = {
    "PROGRESS", WS_POPUP | WS_VISIBLE | DS_MODALFRAME,
    "",         "",
    0,          60,
    1,          100,
    40,         kProgressControls,
    2};

inline constexpr const w16::DialogTemplate* kDialogs[] = {&kMain, &kNote,
                                                          &kProgress};

inline constexpr std::uint8_t kPixels[4] = {0, 15, 15, 0};
inline constexpr w16::IconResource kIcon = {"ICON2", 2, 2, kPixels};
inline constexpr const w16::IconResource* kIcons[] = {&kIcon};

inline std::map<std::string, Handler>& handlers() {
  static std::map<std::string, Handler> h;
  return h;
}

}  // namespace detail
using namespace detail;

inline const w16::ResourceDirectory test_resources = {kDialogs, 3, kIcons, 1};

inline void UserTest::SetUp() {
  w16::reset_user();
  w16::set_display(nullptr);
  w16::register_module_resources(&test_resources);
  w16::use_manual_clock(true);
  w16::set_stall_handler(
      [](const std::string& reason) { throw Stalled{reason}; });
  w16::null_display().set_recording(true);
  seen().clear();
  handlers().clear();
}

inline void UserTest::TearDown() {
  w16::null_display().set_recording(false);
  w16::reset_user();
  w16::set_stall_handler(nullptr);
  w16::use_manual_clock(false);
  handlers().clear();
}

inline BOOL UserTest::recording_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  seen().push_back({w, m, wp, lp});
  auto it = handlers().find(w16::window_template(w));
  if (it == handlers().end()) return m == WM_INITDIALOG ? TRUE : FALSE;
  return it->second(w, m, wp, lp);
}

inline void UserTest::on(const std::string& template_name, Handler handler) {
  handlers()[template_name] = std::move(handler);
}

inline std::vector<Seen>& UserTest::seen() {
  static std::vector<Seen> s;
  return s;
}

inline std::vector<UINT> UserTest::messages_of(HWND window,
                                               const std::vector<UINT>& skip) {
  std::vector<UINT> out;
  for (const Seen& s : seen()) {
    if (s.window == window &&
        std::find(skip.begin(), skip.end(), s.message) == skip.end()) {
      out.push_back(s.message);
    }
  }
  return out;
}

inline void UserTest::script(const std::string& text) {
  std::string error;
  ASSERT_TRUE(w16::set_input_script(text, &error)) << error;
}

}  // namespace user_test
