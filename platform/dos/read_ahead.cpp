// read_ahead.cpp: the pool that reads listings ahead of a walk, in the
// walk's depth-first order. A directory a worker has read is kept open
// while its subdirectories wait, and each of them is opened relative to it:
// no path is ever looked up whole. Every host call of a reading runs on a
// worker without the lock; the lock guards only the queue and the held
// listings. The pool is never destroyed, so a worker still finishing at
// exit touches nothing freed; the exit handler joins the workers before the
// process's other state goes.
#include "platform/dos/read_ahead.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/dos.h"

namespace w16::dosfs {
namespace {

std::atomic<std::size_t> open_dirs{0};

// A directory held open while subdirectories of it wait to be read.
struct OpenDir {
  explicit OpenDir(int descriptor) : fd(descriptor) { ++open_dirs; }
  ~OpenDir() {
    ::close(fd);
    --open_dirs;
  }
  OpenDir(const OpenDir&) = delete;
  OpenDir& operator=(const OpenDir&) = delete;
  int fd;
};

struct Job {
  std::shared_ptr<OpenDir> parent;
  std::string name;  // in the parent
  std::string path;  // the host path: the listing's cache key
  dev_t dev = 0;
};

// A directory taken by a worker: being read, then ready.
struct Held {
  std::string path;
  bool reading = true;
  bool discard = false;  // passed or forgotten while being read
  std::shared_ptr<const Listing> listing;
  DosStats counts;
  // The entries it holds, counted against kReadAheadEntries once ready.
  std::size_t entries() const { return listing ? listing->entries.size() : 0; }
};

bool below(const Route& r, const Route& top) {
  return r.size() > top.size() && std::equal(top.begin(), top.end(), r.begin());
}

struct Pool {
  std::mutex mu;
  std::condition_variable work;  // a job queued, room made, or stopping
  std::condition_variable done;  // a reading ended
  // Both in the walk's order: the first job is read next.
  std::map<Route, Job> queue;
  std::map<Route, Held> held;
  std::size_t reading = 0, ready_entries = 0;
  std::size_t descriptors = 0;  // most directories held open; settled once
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
  p.stats.peak_descriptors =
      std::max(p.stats.peak_descriptors, open_dirs.load());
}

void drop_held(Pool& p, std::map<Route, Held>::iterator it) {
  p.ready_entries -= it->second.entries();
  p.held.erase(it);
  ++p.stats.dropped;
}

// Drops the ready listing wanted last if it is wanted after `route`; the
// one wanted first is never dropped for its size.
bool evict_after(Pool& p, const Route* route) {
  for (auto it = p.held.end(); it != p.held.begin();) {
    --it;
    if (route != nullptr && !(*route < it->first)) return false;
    if (it->second.reading) continue;
    if (route == nullptr && it == p.held.begin()) return false;
    drop_held(p, it);
    return true;
  }
  return false;
}

// Keeps the queue within its bound: what is wanted last goes.
void trim_queue(Pool& p) {
  while (p.queue.size() > kReadAheadQueue) {
    p.queue.erase(std::prev(p.queue.end()));
    ++p.stats.dropped;
  }
}

// Whether a worker could take the next job now.
bool can_start(Pool& p) {
  if (p.queue.empty() || p.pausing) return false;
  if (p.held.size() < kReadAheadListings) return true;
  const Route& next = p.queue.begin()->first;
  for (auto it = p.held.rbegin(); it != p.held.rend(); ++it) {
    if (!(next < it->first)) return false;
    if (!it->second.reading) return true;
  }
  return false;
}

// Queues the subdirectories of `listing` at `route`, to be opened relative
// to `dir`.
void queue_below(Pool& p, const Route& route, const Listing& listing,
                 const std::shared_ptr<OpenDir>& dir, dev_t dev) {
  for (std::uint32_t i = 0; i < listing.entries.size(); ++i) {
    const Entry& e = listing.entries[i];
    if ((e.attrib & dos::FA_DIREC) == 0) continue;
    Route r = route;
    r.push_back(i);
    Job job;
    job.parent = dir;
    job.name = listing.host(e);
    job.path = listing.host_path;
    if (job.path.empty() || job.path.back() != '/') job.path += '/';
    job.path += job.name;
    job.dev = dev;
    p.queue.emplace(std::move(r), std::move(job));
  }
  trim_queue(p);
}

bool has_subdirs(const Listing& l) {
  for (const Entry& e : l.entries) {
    if (e.attrib & dos::FA_DIREC) return true;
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
    auto top = p->queue.begin();
    if (p->held.size() >= kReadAheadListings && !evict_after(*p, &top->first)) {
      p->work.wait(lock);
      continue;
    }
    Route route = top->first;
    Job job = std::move(top->second);
    p->queue.erase(top);
    if (p->held.count(route) != 0) {
      // An earlier reading of it, thrown away, has not ended yet.
      ++p->stats.dropped;
      continue;
    }
    Held& h = p->held[route];
    h = Held{};
    h.path = job.path;
    ++p->reading;
    note_peaks(*p);
    lock.unlock();
    DosStats counts;
    int fd = -1;
    auto listing =
        read_directory_at(job.parent->fd, job.name.c_str(), std::move(job.path),
                          job.dev, &fd, &counts);
    job.parent.reset();
    // Kept open for its subdirectories while the budget allows; past it
    // they are read by the walk when it gets there.
    std::shared_ptr<OpenDir> dir;
    if (fd >= 0) {
      if (listing && has_subdirs(*listing) && open_dirs < p->descriptors) {
        dir = std::make_shared<OpenDir>(fd);
      } else {
        ::close(fd);
      }
    }
    lock.lock();
    --p->reading;
    ++p->stats.read;
    // Others only mark a directory being read; it is still here.
    auto it = p->held.find(route);
    if (it->second.discard) {
      p->held.erase(it);
      ++p->stats.dropped;
    } else {
      it->second.reading = false;
      it->second.counts = counts;
      it->second.listing = std::move(listing);
      p->ready_entries += it->second.entries();
      if (dir) queue_below(*p, route, *it->second.listing, dir, job.dev);
      while (p->ready_entries > kReadAheadEntries && evict_after(*p, nullptr)) {
      }
      note_peaks(*p);
    }
    dir.reset();  // closed here if nothing was queued below it
    p->done.notify_all();
    p->work.notify_all();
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

// The directories the pool may hold open: a quarter of what the process
// may open, so that the walk, the catalog and the archives keep theirs.
std::size_t descriptor_budget() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 16;
  rlim_t n = limit.rlim_cur == RLIM_INFINITY ? 4096 : limit.rlim_cur;
  return std::size_t(std::min<rlim_t>(n / 4, 256));
}

// Starts the workers if there are none. Called with the lock held.
bool started(Pool& p) {
  if (p.disabled || p.stopping) return false;
  if (!p.threads.empty()) return true;
  if (p.workers < 0) p.workers = worker_count(p);
  const int count = p.workers;
  if (count <= 0) return false;
  p.descriptors = descriptor_budget();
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

// Drops what comes before `route` in the walk's order.
void pass_to(Pool& p, const Route& route) {
  while (!p.queue.empty() && p.queue.begin()->first < route) {
    p.queue.erase(p.queue.begin());
    ++p.stats.dropped;
  }
  for (auto it = p.held.begin(); it != p.held.end() && it->first < route;) {
    if (it->second.reading) {
      it->second.discard = true;
      ++it;
    } else {
      auto next = std::next(it);
      drop_held(p, it);
      it = next;
    }
  }
}

}  // namespace

bool read_ahead_on() {
  std::lock_guard<std::mutex> lock(pool->mu);
  return started(*pool);
}

std::shared_ptr<const Listing> take_read_ahead(const Route& route,
                                               DosStats* counts) {
  Pool& p = *pool;
  std::unique_lock<std::mutex> lock(p.mu);
  pass_to(p, route);
  if (p.queue.erase(route) != 0) {
    ++p.stats.dropped;
    p.work.notify_all();
    return nullptr;
  }
  auto it = p.held.find(route);
  while (it != p.held.end() && it->second.reading && !it->second.discard) {
    p.done.wait(lock);
    it = p.held.find(route);
  }
  if (it == p.held.end() || it->second.discard) return nullptr;
  p.ready_entries -= it->second.entries();
  auto listing = std::move(it->second.listing);
  *counts = it->second.counts;
  p.held.erase(it);
  p.work.notify_all();  // room for another
  return listing;
}

void read_ahead_below(const Route& route, const Listing& listing, int dir_fd,
                      dev_t drive_dev) {
  Pool& p = *pool;
  std::lock_guard<std::mutex> lock(p.mu);
  if (!started(p)) return;
  pass_to(p, route);
  for (auto it = p.queue.upper_bound(route);
       it != p.queue.end() && below(it->first, route);) {
    it = p.queue.erase(it);
  }
  for (auto it = p.held.upper_bound(route);
       it != p.held.end() && below(it->first, route);) {
    if (it->second.reading) {
      it->second.discard = true;
      ++it;
    } else {
      auto next = std::next(it);
      drop_held(p, it);
      it = next;
    }
  }
  if (!has_subdirs(listing) || open_dirs >= p.descriptors) return;
  // A copy of the walk's descriptor: the walk closes its own when it moves.
  int fd = ::fcntl(dir_fd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return;
  queue_below(p, route, listing, std::make_shared<OpenDir>(fd), drive_dev);
  note_peaks(p);
  p.work.notify_all();
}

void forget_read_ahead(const std::string& host_path) {
  Pool& p = *pool;
  std::lock_guard<std::mutex> lock(p.mu);
  for (auto it = p.queue.begin(); it != p.queue.end();) {
    it = it->second.path == host_path ? p.queue.erase(it) : std::next(it);
  }
  for (auto it = p.held.begin(); it != p.held.end();) {
    if (it->second.path != host_path) {
      ++it;
    } else if (it->second.reading) {
      it->second.discard = true;
      ++it;
    } else {
      auto next = std::next(it);
      drop_held(p, it);
      it = next;
    }
  }
}

void forget_all_read_ahead() {
  Pool& p = *pool;
  std::lock_guard<std::mutex> lock(p.mu);
  p.queue.clear();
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
