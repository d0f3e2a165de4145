// three_d_record.h: the 3-D look's entries as tests above it see them: a
// record of the calls made while a ThreeDRecord lives, and the calls that
// the paint rule makes.
#pragma once

#include <vector>

#include "platform/win16.h"
#include "three_d/three_d.h"

namespace testing_support {

class ThreeDRecord {
 public:
  ThreeDRecord() { three_d::record_calls(&calls_); }
  ~ThreeDRecord() { three_d::record_calls(nullptr); }
  ThreeDRecord(const ThreeDRecord&) = delete;
  ThreeDRecord& operator=(const ThreeDRecord&) = delete;
  const std::vector<three_d::Call>& calls() const { return calls_; }

 private:
  std::vector<three_d::Call> calls_;
};

// What the paint rule draws on `dialog`: the dialog entry, then the frame
// entry for each of `ids` in order.
inline std::vector<three_d::Call> paint_rule_calls(
    HWND dialog, const std::vector<int>& ids) {
  std::vector<three_d::Call> calls = {{5, dialog, 0, 0, 0}};
  for (int id : ids) calls.push_back({3, dialog, id, 1, 2});
  return calls;
}

}  // namespace testing_support
