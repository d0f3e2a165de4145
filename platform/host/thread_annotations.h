// thread_annotations.h: clang's thread-safety annotations (checked with
// -Wthread-safety; nothing on other compilers) and a mutex that carries
// them, for state that threads share under a lock.
#pragma once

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
  void lock() W16_ACQUIRE() { m_.lock(); }
  void unlock() W16_RELEASE() { m_.unlock(); }
  std::mutex& native() { return m_; }

 private:
  std::mutex m_;
};

// Holds a Mutex for its scope; it may be let go and taken again within it,
// and a condition variable waited on with it held.
class W16_SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& m) W16_ACQUIRE(m) : lock_(m.native()) {}
  ~MutexLock() W16_RELEASE() {}
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;
  void unlock() W16_RELEASE() { lock_.unlock(); }
  void lock() W16_ACQUIRE() { lock_.lock(); }
  // Waits for `cv` to be notified: the lock is let go meanwhile and held
  // again when it returns.
  void wait(std::condition_variable& cv) { cv.wait(lock_); }
  void wait_for(std::condition_variable& cv, std::chrono::milliseconds d) {
    cv.wait_for(lock_, d);
  }

 private:
  std::unique_lock<std::mutex> lock_;
};

}  // namespace w16
