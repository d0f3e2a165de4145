// quiet_thread.h: threads of the platform's own that take no signal.
#pragma once

#include <functional>
#include <thread>

namespace w16 {

// Starts a thread running `body` with every signal blocked, so that signals
// meant for the program reach its own thread, as they would with no other
// thread (the calling thread's mask is left as it was).
std::thread start_quiet_thread(std::function<void()> body);

}  // namespace w16
