// thread_annotations.h: clang's thread-safety annotations (checked with
// -Wthread-safety; nothing on other compilers) and a mutex that carries
// them, for state that threads share under a lock.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#if defined(__clang__)
#define W16_TSA(x) __attribute__((x))
#else
#define W16_TSA(x)
#endif

#define W16_CAPABILITY(x) W16_TSA(capability(x))
#define W16_SCOPED_CAPABILITY W16_TSA(scoped_lockable)
#define W16_GUARDED_BY(x) W16_TSA(guarded_by(x))
#define W16_REQUIRES(...) W16_TSA(requires_capability(__VA_ARGS__))
#define W16_ACQUIRE(...) W16_TSA(acquire_capability(__VA_ARGS__))
#define W16_RELEASE(...) W16_TSA(release_capability(__VA_ARGS__))
#define W16_EXCLUDES(...) W16_TSA(locks_excluded(__VA_ARGS__))
#define W16_NO_THREAD_SAFETY_ANALYSIS W16_TSA(no_thread_safety_analysis)

namespace w16 {

class W16_CAPABILITY("mutex") Mutex {
 public:
  void lock() W16_ACQUIRE() {
    // A lock held only for a few map operations is mostly free again
    // after a short spin, where sleeping at once costs both sides a futex
    // call (and the holder a wake-up); worth it only where the holder has
    // a processor of its own (set_spins).
    const int spins = spins_.load(std::memory_order_relaxed);
    for (int i = 0; i < spins; ++i) {
      if (m_.try_lock()) return;
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    }
    m_.lock();
  }
  void unlock() W16_RELEASE() { m_.unlock(); }
  std::mutex& native() { return m_; }
  // How often lock() tries before it sleeps (0: it sleeps at once).
  void set_spins(int spins) { spins_.store(spins, std::memory_order_relaxed); }

 private:
  std::atomic<int> spins_{0};
  std::mutex m_;
};

// Holds a Mutex for its scope; it may be let go and taken again within it,
// and a condition variable waited on with it held.
class W16_SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& m) W16_ACQUIRE(m) : mutex_(m) {
    m.lock();
    lock_ = std::unique_lock<std::mutex>(m.native(), std::adopt_lock);
  }
  ~MutexLock() W16_RELEASE() {}
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;
  void unlock() W16_RELEASE() { lock_.unlock(); }
  void lock() W16_ACQUIRE() {
    mutex_.lock();
    lock_ = std::unique_lock<std::mutex>(mutex_.native(), std::adopt_lock);
  }
  // Waits for `cv` to be notified: the lock is let go meanwhile and held
  // again when it returns.
  void wait(std::condition_variable& cv) { cv.wait(lock_); }
  void wait_for(std::condition_variable& cv, std::chrono::milliseconds d) {
    cv.wait_for(lock_, d);
  }

 private:
  Mutex& mutex_;
  std::unique_lock<std::mutex> lock_;
};

}  // namespace w16
