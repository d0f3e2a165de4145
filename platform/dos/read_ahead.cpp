// read_ahead.cpp: the pool that reads subdirectories' listings ahead of a
// walk. Every host call of a reading runs on a worker without the lock; the
// lock guards only the queue and the held listings. The pool is never
// destroyed, so a worker still finishing at exit touches nothing freed; the
// exit handler joins the workers before the process's other state goes.
#include "platform/dos/read_ahead.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace w16::dosfs {
namespace {

struct Job {
  std::string path;
  dev_t dev = 0;
};

// A directory taken by a worker: being read, then ready.
struct Held {
  std::uint64_t seq = 0;  // higher: wanted sooner
  bool reading = true;
  bool discard = false;  // forgotten while being read
  std::shared_ptr<const Listing> listing;
  DosStats counts;
  // The entries it holds, counted against kReadAheadEntries once ready.
  std::size_t entries() const { return listing ? listing->entries.size() : 0; }
};

struct Pool {
  std::mutex mu;
  std::condition_variable work;        // a job queued, room made, or stopping
  std::condition_variable done;        // a reading ended
  std::map<std::uint64_t, Job> queue;  // by seq; the last is read next
  std::unordered_map<std::string, std::uint64_t> queued;  // path -> seq
  std::unordered_map<std::string, Held> held;
  std::size_t reading = 0, ready_entries = 0;
  std::uint64_t next_seq = 0;
  bool stopping = false;
  bool pausing = false;   // a fork is waiting for the readings to end
  bool disabled = false;  // in a child process after fork
  int wanted = -1;
  int workers = -1;  // how many to start, settled at first use
  std::vector<std::thread> threads;
  ReadAheadStats stats;
};

Pool* pool = new Pool;

void note_peaks(Pool& p) {
  p.stats.peak_listings = std::max(p.stats.peak_listings, p.held.size());
  p.stats.peak_entries = std::max(p.stats.peak_entries, p.ready_entries);
}

// Drops the ready listing wanted last if it is wanted later than `seq`.
bool evict_below(Pool& p, std::uint64_t seq) {
  auto last = p.held.end();
  for (auto it = p.held.begin(); it != p.held.end(); ++it) {
    if (!it->second.reading &&
        (last == p.held.end() || it->second.seq < last->second.seq)) {
      last = it;
    }
  }
  if (last == p.held.end() || last->second.seq >= seq) return false;
  p.ready_entries -= last->second.entries();
  p.held.erase(last);
  ++p.stats.dropped;
  return true;
}

// Takes `path` off the queue; false if it was not queued.
bool unqueue(Pool& p, const std::string& path) {
  auto q = p.queued.find(path);
  if (q == p.queued.end()) return false;
  p.queue.erase(q->second);
  p.queued.erase(q);
  return true;
}

// Whether a worker could take the next job now.
bool can_start(Pool& p) {
  if (p.queue.empty()) return false;
  if (p.held.size() < kReadAheadListings) return true;
  std::uint64_t next = std::prev(p.queue.end())->first;
  for (const auto& [path, h] : p.held) {
    if (!h.reading && h.seq < next) return true;
  }
  return false;
}

void work(Pool* p) {
  std::unique_lock<std::mutex> lock(p->mu);
  for (;;) {
    if (p->stopping) return;
    if (p->queue.empty() || p->pausing) {
      p->work.wait(lock);
      continue;
    }
    auto top = std::prev(p->queue.end());
    if (p->held.size() >= kReadAheadListings && !evict_below(*p, top->first)) {
      p->work.wait(lock);
      continue;
    }
    std::uint64_t seq = top->first;
    Job job = std::move(top->second);
    p->queue.erase(top);
    p->queued.erase(job.path);
    Held& h = p->held[job.path];
    h = Held{};
    h.seq = seq;
    ++p->reading;
    note_peaks(*p);
    lock.unlock();
    DosStats counts;
    auto listing = read_directory(job.path, job.dev, &counts);
    lock.lock();
    --p->reading;
    ++p->stats.read;
    // Others only mark a directory being read; it is still here.
    auto it = p->held.find(job.path);
    if (it->second.discard) {
      p->held.erase(it);
      ++p->stats.dropped;
    } else {
      it->second.reading = false;
      it->second.counts = counts;
      it->second.listing = std::move(listing);
      p->ready_entries += it->second.entries();
      while (p->ready_entries > kReadAheadEntries &&
             evict_below(*p, ~std::uint64_t(0))) {
      }
      note_peaks(*p);
    }
    p->done.notify_all();
  }
}

int worker_count(const Pool& p) {
  if (p.wanted >= 0) return p.wanted;
  if (const char* env = std::getenv("W16_READ_AHEAD")) {
    return std::clamp(std::atoi(env), 0, 8);
  }
  // One worker alone gains nothing: the walk arrives at each directory
  // while it is still being read.
  unsigned cores = std::thread::hardware_concurrency();
  cpu_set_t allowed;  // the processors this process may run on
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    cores = unsigned(CPU_COUNT(&allowed));
  }
  return cores < 3 ? 0 : int(std::min(3u, cores - 1));
}

// A fork waits for the readings under way to end, so that no worker is in
// the middle of a host call or an allocation, nor holds a descriptor, when
// the process is copied. The child has none of the workers, and the pool's
// lock and conditions may show waiters that are not there: it gets a fresh
// pool that reads nothing ahead.
void before_fork() {
  std::unique_lock<std::mutex> lock(pool->mu);
  pool->pausing = true;
  while (pool->reading > 0) pool->done.wait(lock);
  lock.release();  // held across the fork
}
void after_fork_parent() {
  pool->pausing = false;
  pool->work.notify_all();
  pool->mu.unlock();
}
void after_fork_child() {
  pool = new Pool;  // the old one is left as it is, never touched again
  pool->disabled = true;
}

void at_exit() { stop_read_ahead(); }

// Starts the workers if there are none. Called with the lock held.
bool started(Pool& p) {
  if (p.disabled || p.stopping) return false;
  if (!p.threads.empty()) return true;
  if (p.workers < 0) p.workers = worker_count(p);
  const int count = p.workers;
  if (count <= 0) return false;
  static bool hooked = false;
  if (!hooked) {
    hooked = true;
    pthread_atfork(before_fork, after_fork_parent, after_fork_child);
    std::atexit(at_exit);
  }
  // The workers block every signal they could be handed: signals meant for
  // the program reach its own thread, as they would with no workers.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  for (int i = 0; i < count; ++i) p.threads.emplace_back(work, &p);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return true;
}

}  // namespace

bool read_ahead_on() {
  std::lock_guard<std::mutex> lock(pool->mu);
  return started(*pool);
}

void read_ahead(std::vector<std::string> paths, dev_t drive_dev) {
  Pool& p = *pool;
  std::lock_guard<std::mutex> lock(p.mu);
  if (!started(p)) return;
  for (std::size_t i = paths.size(); i-- > 0;) {
    std::string& path = paths[i];
    if (p.held.count(path) != 0) continue;
    unqueue(p, path);  // if queued, it is wanted sooner now
    std::uint64_t seq = ++p.next_seq;
    p.queued.emplace(path, seq);
    p.queue.emplace(seq, Job{std::move(path), drive_dev});
  }
  while (p.queue.size() > kReadAheadQueue) {
    p.queued.erase(p.queue.begin()->second.path);
    p.queue.erase(p.queue.begin());
    ++p.stats.dropped;
  }
  p.work.notify_all();
}

std::shared_ptr<const Listing> take_read_ahead(const std::string& path,
                                               DosStats* counts) {
  Pool& p = *pool;
  std::unique_lock<std::mutex> lock(p.mu);
  if (unqueue(p, path)) {
    ++p.stats.dropped;
    return nullptr;
  }
  auto it = p.held.find(path);
  while (it != p.held.end() && it->second.reading && !it->second.discard) {
    p.done.wait(lock);
    it = p.held.find(path);
  }
  if (it == p.held.end() || it->second.discard) return nullptr;
  p.ready_entries -= it->second.entries();
  auto listing = std::move(it->second.listing);
  *counts = it->second.counts;
  p.held.erase(it);
  p.work.notify_all();  // room for another
  return listing;
}

void forget_read_ahead(const std::string& path) {
  Pool& p = *pool;
  std::lock_guard<std::mutex> lock(p.mu);
  unqueue(p, path);
  auto it = p.held.find(path);
  if (it == p.held.end()) return;
  if (it->second.reading) {
    it->second.discard = true;
  } else {
    p.ready_entries -= it->second.entries();
    p.held.erase(it);
  }
}

void forget_all_read_ahead() {
  Pool& p = *pool;
  std::lock_guard<std::mutex> lock(p.mu);
  p.queue.clear();
  p.queued.clear();
  for (auto it = p.held.begin(); it != p.held.end();) {
    if (it->second.reading) {
      it->second.discard = true;
      ++it;
    } else {
      it = p.held.erase(it);
    }
  }
  p.ready_entries = 0;
}

void stop_read_ahead() {
  Pool& p = *pool;
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(p.mu);
    if (p.threads.empty()) return;
    p.stopping = true;
    threads.swap(p.threads);
    p.work.notify_all();
  }
  for (std::thread& t : threads) t.join();
  std::lock_guard<std::mutex> lock(p.mu);
  p.queue.clear();
  p.queued.clear();
  p.held.clear();
  p.reading = p.ready_entries = 0;
  p.stopping = false;
}

void set_read_ahead_workers(int count) {
  stop_read_ahead();
  std::lock_guard<std::mutex> lock(pool->mu);
  pool->wanted = count;
  pool->workers = -1;
}

void wait_read_ahead_idle() {
  Pool& p = *pool;
  std::unique_lock<std::mutex> lock(p.mu);
  while (!p.threads.empty() && (p.reading > 0 || can_start(p))) {
    p.done.wait_for(lock, std::chrono::milliseconds(5));
  }
}

ReadAheadStats read_ahead_stats() {
  std::lock_guard<std::mutex> lock(pool->mu);
  return pool->stats;
}

}  // namespace w16::dosfs
