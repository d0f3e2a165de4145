// quiet_thread.cpp: a thread started with every signal blocked.
#include "platform/host/quiet_thread.h"

#include <pthread.h>
#include <signal.h>

#include <utility>

namespace w16 {

std::thread start_quiet_thread(std::function<void()> body) {
  // A new thread inherits the mask of the one that starts it.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  std::thread t(std::move(body));
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return t;
}

}  // namespace w16
