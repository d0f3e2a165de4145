// push_throttle.h: how often a drawing display pushes its composed screen to
// the device. A busy program paints far more often than anyone can see, so
// while it is busy a push waits ~30 ms after the last one; when it is about
// to wait for input the push goes at once. Time is the platform's clock
// (platform/host/clock.h), so a test on the manual clock drives it.
#pragma once

#include <cstdint>

#include "platform/host/clock.h"

namespace w16 {

class PushThrottle {
 public:
  static constexpr std::uint64_t kIntervalMs = 30;

  // A push is due: the program is idle, nothing was pushed yet, or the
  // last push is kIntervalMs old.
  bool due(bool idle) const {
    return idle || !pushed_ || now_ms() - last_ms_ >= kIntervalMs;
  }
  // A push went out now.
  void pushed() {
    pushed_ = true;
    last_ms_ = now_ms();
  }

 private:
  bool pushed_ = false;
  std::uint64_t last_ms_ = 0;
};

}  // namespace w16
