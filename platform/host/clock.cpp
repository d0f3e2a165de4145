// clock.cpp: the real, the leaping and the manual clock.
#include "platform/host/clock.h"

#include <time.h>

namespace w16 {

namespace {
bool manual = false;
std::uint64_t manual_now = 0;
bool leaping = false;
// The leaping clock: the real one plus every leap so far.
std::uint64_t leapt_ms = 0;

std::uint64_t monotonic_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::uint64_t(ts.tv_sec) * 1000 + std::uint64_t(ts.tv_nsec) / 1000000;
}
}  // namespace

std::uint64_t now_ms() {
  // The manual clock wins when both modes are on; leaps then stay stored but don't count.
  return manual ? manual_now : monotonic_ms() + leapt_ms;
}

std::uint64_t coarse_now_us() {
  return manual ? manual_now * 1000 : coarse_host_us() + leapt_ms * 1000;
}

std::uint64_t coarse_host_us() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return std::uint64_t(ts.tv_sec) * 1000000 + std::uint64_t(ts.tv_nsec) / 1000;
}

void use_manual_clock(bool on) {
  // Only the switch from off to on restarts at 0; turning it on again keeps the time reached.
  if (on && !manual) manual_now = 0;
  manual = on;
}

bool manual_clock() { return manual; }

void advance_clock(std::uint64_t ms) { manual_now += ms; }

void use_leaping_clock(bool on) {
  leaping = on;
  // Dropping the leaps sets now_ms back by their sum, so times taken earlier may then lie ahead of
  // it.
  if (!on) leapt_ms = 0;
}

bool clock_leaps() { return manual || leaping; }

void advance_clock_to(std::uint64_t ms) {
  if (manual) {
    if (ms > manual_now) manual_now = ms;
  } else if (leaping) {
    std::uint64_t now = now_ms();
    // The test keeps the unsigned difference from wrapping. At now 1000, ms 1250 adds 250 to the
    // leaps.
    if (ms > now) leapt_ms += ms - now;
  }
}

}  // namespace w16
