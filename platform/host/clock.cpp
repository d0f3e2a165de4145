// clock.cpp: the real and the manual clock.
#include "platform/host/clock.h"

#include <time.h>

namespace w16 {

namespace {
bool manual = false;
std::uint64_t manual_now = 0;

std::uint64_t monotonic_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Both parts are cut to whole milliseconds: 2 s and 1999999 ns give 2001.
  return std::uint64_t(ts.tv_sec) * 1000 + std::uint64_t(ts.tv_nsec) / 1000000;
}
}  // namespace

std::uint64_t now_ms() { return manual ? manual_now : monotonic_ms(); }

std::uint64_t coarse_now_us() {
  return manual ? manual_now * 1000 : coarse_host_us();
}

std::uint64_t coarse_host_us() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return std::uint64_t(ts.tv_sec) * 1000000 + std::uint64_t(ts.tv_nsec) / 1000;
}

void use_manual_clock(bool on) {
  // Only the change from real to manual restarts the time at 0; a repeated call with true keeps
  // the time already reached.
  if (on && !manual) manual_now = 0;
  manual = on;
}

bool manual_clock() { return manual; }

// Adds without looking at the mode; time added while the real clock runs is dropped at the next
// switch to manual.
void advance_clock(std::uint64_t ms) { manual_now += ms; }

void advance_clock_to(std::uint64_t ms) {
  if (ms > manual_now) manual_now = ms;
}

}  // namespace w16
