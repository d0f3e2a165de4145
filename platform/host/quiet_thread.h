// quiet_thread.h: threads of the platform's own that take no signal.
#pragma once

#include <cstddef>
#include <functional>
#include <thread>

namespace w16 {

// Starts a thread running `body` with every signal blocked, so that signals
// meant for the program reach its own thread, as they would with no other
// thread (the calling thread's mask is left as it was).
std::thread start_quiet_thread(std::function<void()> body);

// The processors this process may run on (at least 1), as they were at the
// first call: asked of the kernel once, since every directory's listing
// asks it.
unsigned usable_cores();

// Runs `part(0)` to `part(parts - 1)`, each once, on this thread and on up
// to `threads - 1` quiet threads of its own (never more than there are
// processors); returns when every part has run. `part` must be safe on any
// thread.
void run_parts(std::size_t parts, unsigned threads,
               const std::function<void(std::size_t)>& part);

}  // namespace w16
