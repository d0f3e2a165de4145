// clock.h: the platform's one clock, in milliseconds. It is real (monotonic)
// by default; the headless display makes it leap over idle waits, and tests
// switch to a manual clock that moves only when told.
#pragma once

#include <cstdint>

namespace w16 {

// Milliseconds on the platform's clock. The real clock is monotonic.
std::uint64_t now_ms();
// Microseconds on the same clock, read cheaply: the real clock at the
// host's coarse resolution (a few milliseconds), which costs a few
// nanoseconds, so a loop that asks once per file stays cheap. For
// throttles (how often a busy loop repaints); the manual clock gives its
// milliseconds times 1000.
std::uint64_t coarse_now_us();
// The host's coarse monotonic clock in microseconds, manual clock or not:
// for what only costs host time (how often a busy loop asks the display
// for input), never for the program's own time.
std::uint64_t coarse_host_us();
// A manual clock starts at 0 and moves only by advance_clock, or by USER
// jumping it to the next timer's due time whenever a message loop would
// block with nothing pending (so a timed notice inside a test ends without
// sleeping).
void use_manual_clock(bool manual);
bool manual_clock();
void advance_clock(std::uint64_t ms);
// A leaping clock runs as the real one while there is work, and leaps
// forward over every wait that only time can end: USER moves it to the
// next thing due whenever a message loop would block with nothing pending.
// For a display that nobody watches, so that a batch run takes the time of
// its work while its timers still come in the order they would in real
// time. Taken or left before any timer is set.
void use_leaping_clock(bool leaping);
// Whether a loop that would block should move the clock to its wake time
// (advance_clock_to) instead of sleeping: the manual or the leaping clock.
bool clock_leaps();
// Moves the manual or the leaping clock forward to `ms` (never back); the
// real clock is left as it is.
void advance_clock_to(std::uint64_t ms);

}  // namespace w16
