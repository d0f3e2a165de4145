// user_fixture.h: for tests of the program's dialogs: a fresh headless USER
// with the module's resources and a manual clock, and a check of the paint
// rule over a record of the 3-D entries.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/resource.h"
#include "platform/user/user.h"
#include "testing/three_d_record.h"
#include "three_d/three_d.h"

namespace shell_test {

// Put into the record of the 3-D entries when a dialog gets WM_PAINT.
constexpr int kPaintMark = -1;

class UserFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    w16::set_display(nullptr);
    fresh_user();
    // The platform ends the process after a stall; say why first.
    w16::set_stall_handler([](const std::string& reason) {
      std::fprintf(stderr, "test stalled: %s\n", reason.c_str());
    });
    three_d::record_calls(&calls_);
  }
  void TearDown() override {
    three_d::record_calls(nullptr);
    w16::reset_user();
    w16::use_manual_clock(false);
  }
  // A fresh USER (which forgets the manual clock) for the next case.
  void fresh_user() {
    w16::reset_user();
    w16::register_module_resources(&module_resources);
    w16::use_manual_clock(true);
  }
  void script(const std::string& text) {
    std::string error;
    ASSERT_TRUE(w16::set_input_script(text, &error)) << error;
  }

 public:
  // A dialog procedure wrapped by a test calls this on WM_PAINT.
  void mark_paint(HWND dialog) {
    calls_.push_back({kPaintMark, dialog, 0, 0, 0});
  }

 protected:
  // The log lines that begin with `prefix`.
  static std::vector<std::string> log_lines(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& line : w16::window_log())
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
  }

  // After every WM_PAINT of `dialog`, and before its next one, the dialog
  // entry and then the frame entry for each of `ids` in order; at least one
  // paint.
  void expect_paint_rule(HWND dialog, const std::vector<int>& ids) {
    const std::vector<three_d::Call> expected_draw =
        testing_support::paint_rule_calls(dialog, ids);
    int paints = 0;
    for (std::size_t i = 0; i < calls_.size(); ++i) {
      if (calls_[i].ordinal != kPaintMark || calls_[i].dialog != dialog)
        continue;
      ++paints;
      std::vector<three_d::Call> drawn;
      for (std::size_t j = i + 1; j < calls_.size(); ++j) {
        const three_d::Call& c = calls_[j];
        if (c.dialog != dialog) continue;
        if (c.ordinal == kPaintMark) break;
        if (c.ordinal == 5 || c.ordinal == 3) drawn.push_back(c);
      }
      EXPECT_EQ(drawn, expected_draw) << "after paint " << paints;
    }
    EXPECT_GT(paints, 0);
  }

  std::vector<three_d::Call> calls_;
};

}  // namespace shell_test
