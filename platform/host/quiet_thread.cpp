// quiet_thread.cpp: a thread started with every signal blocked.
#include "platform/host/quiet_thread.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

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

unsigned usable_cores() {
  static const unsigned cores = [] {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
      return unsigned(std::max(1, CPU_COUNT(&allowed)));
    }
    return std::max(1u, std::thread::hardware_concurrency());
  }();
  return cores;
}

void run_parts(std::size_t parts, unsigned threads,
               const std::function<void(std::size_t)>& part) {
  if (parts <= 1) {  // a small directory's one part: no threads to ask of
    if (parts == 1) part(0);
    return;
  }
  std::atomic<std::size_t> next{0};
  auto run = [&] {
    for (std::size_t k; (k = next.fetch_add(1)) < parts;) part(k);
  };
  const std::size_t helpers =
      std::min<std::size_t>({parts, threads, usable_cores()});
  std::vector<std::thread> started;
  for (std::size_t i = 1; i < helpers; ++i) {
    started.push_back(start_quiet_thread(run));
  }
  run();
  for (std::thread& t : started) t.join();
}

}  // namespace w16
