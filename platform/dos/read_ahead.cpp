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
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/dos.h"
#include "platform/host/quiet_thread.h"

namespace w16::dosfs {
namespace {

std::atomic<std::size_t> open_dirs{0};

constexpr std::size_t kRoomBatch = 32;
// A directory of this many KiB (some 2,000 entries) or more is read early.
constexpr std::uint16_t kEarlyKib = 64;

// Takes the pool's lock, trying a while before sleeping on it when `spin`:
// it is held only for moments, and a thread put to sleep costs a wake-up
// that takes far longer (on a virtual machine, several microseconds each
// way).
void acquire(std::unique_lock<std::mutex>& lock, bool spin) {
  for (int i = 0; spin && i < 2000; ++i) {
    if (lock.try_lock()) return;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
  lock.lock();
}

// With processors to spare the workers take the lock without ever
// sleeping on it, so that the walk, when it lets go of the lock, has no one
// to wake.
void acquire_busy(std::unique_lock<std::mutex>& lock, bool spin) {
  if (!spin) {
    lock.lock();
    return;
  }
  for (int i = 1;; ++i) {
    if (lock.try_lock()) return;
    if (i % 1024 == 0) {
      sched_yield();
    } else {
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    }
  }
}

// A directory held open while subdirectories of it wait to be read, or
// until the walk enters it.
struct OpenDir {
  explicit OpenDir(int descriptor) : fd(descriptor) { ++open_dirs; }
  ~OpenDir() {
    if (fd >= 0) ::close(fd);
    --open_dirs;
  }
  // Hands the descriptor over: it is no longer closed here.
  int release() { return std::exchange(fd, -1); }
  OpenDir(const OpenDir&) = delete;
  OpenDir& operator=(const OpenDir&) = delete;
  int fd;
};

// The subdirectories of one listing still to be read, in order: the
// queue holds one of these per listing rather than one job per
// subdirectory, so it costs no memory per waiting directory.
struct Cursor {
  std::shared_ptr<const Listing> listing;
  std::shared_ptr<OpenDir> dir;  // the listing's directory
  std::size_t parent_depth = 0;  // the listing's route is the key less one
  dev_t dev = 0;
};

// The index of the first subdirectory of `l` at or after `from`, or the
// entry count when there is none.
std::uint32_t next_subdir(const Listing& l, std::uint32_t from) {
  while (from < l.entries.size() &&
         (l.entries[from].attrib & dos::FA_DIREC) == 0) {
    ++from;
  }
  return from;
}

// A directory taken by a worker: being read, then ready.
struct Held {
  std::string path;
  bool reading = true;
  bool discard = false;  // passed or forgotten while being read
  std::shared_ptr<const Listing> listing;
  DosStats counts;
  // The directory itself, open, for the walk to enter through (when the
  // budget allowed it to be kept).
  std::shared_ptr<OpenDir> dir;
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
  // Both in the walk's order: each cursor is keyed by the route of its
  // next subdirectory, and the first of them is read next.
  std::map<Route, Cursor> queue;
  // Large directories, read as soon as they are found: one read in the
  // walk's turn would keep the walk waiting. Keyed by their own route.
  std::map<Route, Cursor> early;
  std::map<Route, Held> held;
  std::size_t reading = 0, ready_entries = 0;
  // The most directories held open: settled at start, 0 once the walk ran
  // out of descriptors. Read by a worker without the lock. Directories
  // without subdirectories, kept only for the walk to enter through, may
  // take up to two thirds of them: the rest stay for those whose
  // subdirectories are read through them.
  std::atomic<std::size_t> descriptors{0};
  bool stopping = false;
  bool taking = false;       // the walk waits for a reading to end
  int idle = 0;              // workers waiting for work
  int waiting_for_room = 0;  // of them, those waiting for the walk to take
  bool pausing = false;      // a fork is waiting for the readings to end
  bool disabled = false;     // in a child process after fork
  int wanted = -1;
  int workers = -1;  // how many to start, settled at first use
  // Spare workers (up to three times as many again, as the processors
  // allow) read only while the walk keeps waiting for the readings (a cold
  // cache, whose disk answers many requests at once and whose readings
  // cost more): on a warm one more than a few readers only contend for
  // the kernel's directory locks.
  std::condition_variable spare;  // the walk began to wait
  int spares_asleep = 0;
  int behind_score = 0;      // 0..1024: how many recent takes waited
  bool spares_read = false;  // the spares read too
  // Whether a thread may spin for the lock: only while there are more
  // processors than threads that want them, or a spinner keeps the holder
  // off its processor.
  bool spin = true;
  std::atomic<bool> running{false};  // the workers are up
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

// Lets the held listing at `it` go: one that a worker still reads is marked
// to be thrown away when it is done, any other is dropped now. Returns the
// next held listing.
std::map<Route, Held>::iterator let_go(Pool& p,
                                       std::map<Route, Held>::iterator it) {
  auto next = std::next(it);
  if (it->second.reading) {
    it->second.discard = true;
  } else {
    drop_held(p, it);
  }
  return next;
}

// Moves the cursor at `it` on to its next subdirectory after `after`
// (its key's last index when omitted), or drops it when there is none.
void advance(Pool& p, std::map<Route, Cursor>::iterator it,
             std::uint32_t after) {
  auto node = p.queue.extract(it);
  std::uint32_t next = next_subdir(*node.mapped().listing, after + 1);
  if (next >= node.mapped().listing->entries.size()) return;
  node.key().back() = next;
  p.queue.insert(std::move(node));
}

// The listings that may be held now: more while the spares read.
std::size_t listing_room(const Pool& p) {
  return p.spares_read ? kReadAheadListingsCold : kReadAheadListings;
}

// Whether the held listings are within their bounds; a large directory
// found early is read only then.
bool within_room(const Pool& p) {
  return p.held.size() < listing_room(p) && p.ready_entries < kReadAheadEntries;
}

// Whether a worker may read the job at `next` now: while the held listings
// are within their bounds, and beyond them the one the walk needs first
// (whatever its size). Nothing read is dropped for room: the walk frees
// room as it takes what it needs, in its order, and a directory found late
// is still read long before the walk gets to it.
bool may_start(const Pool& p, const Route& next) {
  if (within_room(p)) return true;
  return p.held.empty() || next < p.held.begin()->first;
}

// Whether a worker could take the next job now.
bool can_start(Pool& p) {
  if (p.pausing) return false;
  if (!p.early.empty() && within_room(p)) return true;
  return !p.queue.empty() && may_start(p, p.queue.begin()->first);
}

// Where a listing's subdirectories are: the first of them (the entry
// count when there is none) and the large ones, to be read early. Found
// without the lock: a listing of many files is a long scan.
struct Subdirs {
  std::uint32_t first = 0;
  std::vector<std::uint32_t> large;
  bool any(const Listing& l) const { return first < l.entries.size(); }
};

Subdirs subdirs_of(const Listing& l) {
  Subdirs s;
  s.first = next_subdir(l, 0);
  for (std::uint32_t i = s.first; i < l.entries.size(); ++i) {
    const Entry& e = l.entries[i];
    if ((e.attrib & dos::FA_DIREC) != 0 && l.subdir(e).kib >= kEarlyKib) {
      s.large.push_back(i);
    }
  }
  return s;
}

// Queues the subdirectories `below` of `listing` at `route`, opened
// relative to `dir`.
void queue_below(Pool& p, const Route& route,
                 std::shared_ptr<const Listing> listing, const Subdirs& below,
                 std::shared_ptr<OpenDir> dir, dev_t dev) {
  if (!below.any(*listing)) return;
  Route key = route;
  key.push_back(below.first);
  Cursor c;
  c.listing = std::move(listing);
  c.dir = std::move(dir);
  c.parent_depth = route.size();
  c.dev = dev;
  for (std::uint32_t i : below.large) {
    Route r = route;
    r.push_back(i);
    p.early.insert_or_assign(std::move(r), c);
  }
  p.queue.insert_or_assign(std::move(key), std::move(c));
}

// Whether a worker that sleeps could start something now: one that waits
// for work, or one that waits for room when what comes first may start.
bool worth_waking(Pool& p) {
  return p.idle > p.waiting_for_room ||
         (p.waiting_for_room > 0 && can_start(p));
}

// A job a worker has taken off the queue: the directory at `route`, a
// subdirectory of `parent_listing`, open as `parent`.
struct Job {
  Route route;
  std::shared_ptr<const Listing> parent_listing;
  std::shared_ptr<OpenDir> parent;
  dev_t dev = 0;
};

// Waits with the lock held until a job may start and takes it: a large
// directory found early first, else the queue's first. False when the
// pool stops.
bool next_job(Pool& p, std::unique_lock<std::mutex>& lock, bool spare,
              Job* job) {
  for (;;) {
    if (p.stopping) return false;
    if (spare && !p.spares_read) {
      ++p.spares_asleep;
      p.spare.wait(lock);
      --p.spares_asleep;
      continue;
    }
    bool early = !p.pausing && !p.early.empty() && within_room(p);
    if (!early && (p.queue.empty() || p.pausing)) {
      ++p.idle;
      p.work.wait(lock);
      --p.idle;
      continue;
    }
    if (!early && !may_start(p, p.queue.begin()->first)) {
      // Woken when the walk takes a listing.
      ++p.idle;
      ++p.waiting_for_room;
      p.work.wait(lock);
      --p.waiting_for_room;
      --p.idle;
      continue;
    }
    auto top = early ? p.early.begin() : p.queue.begin();
    job->route = top->first;
    job->parent_listing = top->second.listing;
    job->parent = top->second.dir;
    job->dev = top->second.dev;
    if (early) {
      p.early.erase(top);
    } else {
      advance(p, top, job->route.back());
    }
    // Read early, or an earlier reading thrown away has not ended yet.
    if (p.held.count(job->route) == 0) return true;
  }
}

// What a worker's reading gave: the listing, its host work, and its own
// directory when kept open (for its subdirectories and for the walk).
struct Reading {
  std::string path;
  std::shared_ptr<const Listing> listing;
  DosStats counts;
  std::shared_ptr<OpenDir> dir;
  Subdirs subdirs;  // to be read through `dir`
};

// Reads the job's directory; every host call without the lock, the path
// too (it is only the listing's key).
Reading read_job(Pool& p, Job& job) {
  Reading r;
  const Listing& parent = *job.parent_listing;
  const char* name = parent.host(parent.entries[job.route.back()]);
  r.path = parent.host_path;
  if (r.path.empty() || r.path.back() != '/') r.path += '/';
  r.path += name;
  int fd = -1;
  r.listing = read_directory_at(job.parent->fd, name, r.path, job.dev,
                                parent.subdir(parent.entries[job.route.back()]),
                                &fd, &r.counts);
  job.parent_listing.reset();
  // Kept open, while the budget allows, for its subdirectories (past it
  // they are read by the walk when it gets there) and for the walk to
  // enter it through: the walk is spared opening it again.
  if (fd >= 0) {
    const bool usable = r.listing && r.listing->error == 0;
    if (usable) r.subdirs = subdirs_of(*r.listing);
    const bool subdirs = usable && r.subdirs.any(*r.listing);
    const std::size_t budget = p.descriptors.load(std::memory_order_relaxed);
    if (usable && open_dirs < (subdirs ? budget : budget / 3 * 2)) {
      r.dir = std::make_shared<OpenDir>(fd);
    } else {
      ::close(fd);
    }
  }
  return r;
}

// Hands a reading over as ready (or throws it away when it was let go
// meanwhile) and queues its subdirectories. Called and returns with the
// lock held; lets go of it meanwhile only for the wake-ups it calls for and
// a last close.
void finish_job(Pool& p, std::unique_lock<std::mutex>& lock, Job& job,
                Reading r) {
  --p.reading;
  ++p.stats.read;
  // Let go of under the lock, as every copy of a directory held open is
  // made and dropped: the walk, under the lock, can tell that it holds the
  // last one.
  job.parent.reset();

  bool queued = false;
  // Others only mark a directory being read; it is still here.
  auto it = p.held.find(job.route);
  if (it->second.discard) {
    p.held.erase(it);
    ++p.stats.dropped;
  } else {
    Held& h = it->second;
    h.reading = false;
    h.path = std::move(r.path);
    h.counts = r.counts;
    h.listing = std::move(r.listing);
    p.ready_entries += h.entries();
    if (r.dir && r.subdirs.any(*h.listing)) {
      h.dir = r.dir;
      queue_below(p, job.route, h.listing, r.subdirs, std::move(r.dir),
                  job.dev);
      queued = true;
    } else {
      h.dir = std::move(r.dir);
    }
    note_peaks(p);
  }
  // Wake-ups and a last close outside the lock: each is a system call.
  const bool wake_walk = p.taking || p.pausing;
  const bool wake_workers = queued && worth_waking(p);
  if (!wake_walk && !wake_workers && !r.dir) return;
  lock.unlock();
  if (wake_walk) p.done.notify_all();
  if (wake_workers) p.work.notify_all();
  r.dir.reset();  // a thrown-away reading's directory
  acquire_busy(lock, p.spin);
}

void work(Pool* p, bool spare) {
  pthread_setname_np(pthread_self(), "read-ahead");
  std::unique_lock<std::mutex> lock(p->mu, std::defer_lock);
  acquire_busy(lock, p->spin);
  Job job;
  while (next_job(*p, lock, spare, &job)) {
    p->held[job.route] = Held{};
    ++p->reading;
    note_peaks(*p);
    lock.unlock();
    Reading r = read_job(*p, job);
    acquire_busy(lock, p->spin);
    finish_job(*p, lock, job, std::move(r));
  }
}

int worker_count(const Pool& p) {
  if (p.wanted >= 0) return p.wanted;
  // One fewer than the processors, at most four: the walk keeps one busy.
  // On two processors one worker (with its spares, which join when the
  // walk keeps waiting for it) was as fast as four on /usr, mostly faster,
  // and used a tenth less processor time: four, time-sharing the two with
  // the walk, pay for every switch between them. More than four contend
  // for the kernel's directory locks; with one processor there is nothing
  // to overlap.
  const unsigned cores = usable_cores();
  return cores < 2 ? 0 : int(std::min(cores - 1, 4u));
}

// The spare workers beside `count`: cold, sixteen readers in all were
// faster than eight (the disk and the kernel's reading of inodes take
// many requests at once), but never more readers than processors and one.
int spare_count(int count) {
  int room = int(usable_cores()) + 1 - count;
  return std::clamp(room, count, 3 * count);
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
  pool->spare.notify_all();
  pool->mu.unlock();
}
void after_fork_child() {
  pool = new Pool;  // the old one is left as it is, never touched again
  pool->disabled = true;
}

// The directories the pool may hold open: half of what the process may
// open, so that the walk, the catalog and the archives keep theirs, and
// no more than the held listings and the directories being read through
// need.
std::size_t descriptor_budget() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 16;
  rlim_t n = limit.rlim_cur == RLIM_INFINITY ? 4096 : limit.rlim_cur;
  return std::size_t(std::min<rlim_t>(n / 2, kReadAheadListings / 2 * 3));
}

// Makes the process's table of descriptors large enough for `count` more
// than it uses now, before the workers start. The kernel grows the table as
// descriptors are opened, and while the process has threads each growth
// waits for a grace period of its read-copy-update (some 10-30 ms here), in
// which every thread that opens anything waits too: walks of /usr stalled
// four times so as the workers opened their directories. With one thread
// the table grows at once.
void reserve_descriptors(std::size_t count) {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  const int probe = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (probe < 0) return;
  rlim_t want = rlim_t(probe) + count;
  if (limit.rlim_cur != RLIM_INFINITY) {
    want = std::min<rlim_t>(want, limit.rlim_cur - 1);
  }
  const int far = ::fcntl(probe, F_DUPFD_CLOEXEC, int(want));
  if (far >= 0) ::close(far);
  ::close(probe);
}

// Starts the workers if there are none. Called with the lock held.
bool started(Pool& p) {
  if (p.disabled || p.stopping) return false;
  if (!p.threads.empty()) return true;
  if (p.workers < 0) p.workers = worker_count(p);
  const int count = p.workers;
  if (count <= 0) return false;
  p.descriptors = descriptor_budget();
  reserve_descriptors(p.descriptors + 64);
  static bool hooked = false;
  if (!hooked) {
    hooked = true;
    pthread_atfork(before_fork, after_fork_parent, after_fork_child);
  }
  p.spin = usable_cores() >= unsigned(count) + 2;
  p.behind_score = 0;
  p.spares_read = false;
  for (int i = 0; i < count + spare_count(count); ++i) {
    const bool spare = i >= count;
    p.threads.push_back(start_quiet_thread([&p, spare] { work(&p, spare); }));
  }
  p.running = true;
  return true;
}

// Drops what comes before `route` in the walk's order. A cursor of a
// directory above `route` moves on past the subdirectory that the walk is
// in.
void pass_to(Pool& p, const Route& route) {
  while (!p.queue.empty() && p.queue.begin()->first < route) {
    auto it = p.queue.begin();
    std::size_t depth = it->second.parent_depth;
    if (route.size() > depth &&
        std::equal(route.begin(), route.begin() + depth, it->first.begin())) {
      advance(p, it, route[depth]);
    } else {
      p.queue.erase(it);
      ++p.stats.dropped;
    }
  }
  while (!p.early.empty() && p.early.begin()->first < route) {
    p.early.erase(p.early.begin());
  }
  for (auto it = p.held.begin(); it != p.held.end() && it->first < route;) {
    it = let_go(p, it);
  }
}

}  // namespace

bool read_ahead_on() {
  Pool* p = pool;
  if (p->running.load(std::memory_order_acquire)) return true;
  std::lock_guard<std::mutex> lock(p->mu);
  return started(*p);
}

bool read_ahead_running() {
  return pool->running.load(std::memory_order_acquire);
}

std::shared_ptr<const Listing> take_read_ahead(const Route& route,
                                               DosStats* counts, int* dir_fd) {
  if (dir_fd != nullptr) *dir_fd = -1;
  Pool& p = *pool;
  std::unique_lock<std::mutex> lock(p.mu, std::defer_lock);
  acquire(lock, p.spin);
  pass_to(p, route);
  // Not read yet (not even early): the walk reads it itself.
  auto queued = p.queue.find(route);
  const bool not_read = queued != p.queue.end();
  if (not_read) advance(p, queued, route.back());
  auto it = p.held.find(route);
  // The spares join when the walk waited for a few takes in a row, or for
  // more than about one take in a hundred (or found what it wanted not read
  // yet), and leave only when it waits for fewer than about one in a
  // thousand: a cold walk has long runs of takes ready in between, and
  // spares that left in one of them (as they did when they left at one in
  // sixty) were asleep when the next waits came. Measured here: on a warm
  // cache the walk waits for about one take in 3,000; on a cold one for one
  // in four to one in ten.
  const bool behind = not_read || (it != p.held.end() && it->second.reading);
  if (behind) {
    p.behind_score += (1024 - p.behind_score + 31) / 32;
  } else {
    p.behind_score -= (p.behind_score + 511) / 512;
  }
  const bool was_bound = p.spares_read;
  if (p.behind_score > 128) p.spares_read = true;
  if (p.behind_score < 16) p.spares_read = false;
  if (!was_bound && p.spares_read) {
    if (p.spares_asleep > 0) p.spare.notify_all();
    // There is more room now.
    if (p.waiting_for_room > 0) p.work.notify_all();
  }
  if (it == p.held.end()) {
    p.early.erase(route);
    return nullptr;
  }
  while (it != p.held.end() && it->second.reading && !it->second.discard) {
    p.taking = true;
    p.done.wait(lock);
    p.taking = false;
    it = p.held.find(route);
  }
  if (it == p.held.end() || it->second.discard) return nullptr;
  p.ready_entries -= it->second.entries();
  auto listing = std::move(it->second.listing);
  *counts = it->second.counts;
  std::shared_ptr<OpenDir> dir = std::move(it->second.dir);
  // The walk's own once nothing else holds it: it is in the queue no
  // longer, and a worker reading through it drops it under the lock.
  const bool last = dir.use_count() == 1;
  p.held.erase(it);
  // Workers waiting for room are woken once there is room for a few: a
  // wake-up costs the walk more than the reading of a small directory.
  bool room = p.waiting_for_room > 0 &&
              p.held.size() + kRoomBatch <= listing_room(p) &&
              p.ready_entries <= kReadAheadEntries / 4 * 3;
  lock.unlock();
  if (room) p.work.notify_all();
  if (dir && dir_fd != nullptr) {
    *dir_fd = last ? dir->release() : ::fcntl(dir->fd, F_DUPFD_CLOEXEC, 0);
  }
  return listing;
}

void read_ahead_below(const Route& route,
                      const std::shared_ptr<const Listing>& listing, int dir_fd,
                      dev_t drive_dev) {
  Pool& p = *pool;
  const Subdirs subdirs = subdirs_of(*listing);
  std::unique_lock<std::mutex> lock(p.mu, std::defer_lock);
  acquire(lock, p.spin);
  if (!started(p)) return;
  pass_to(p, route);
  for (auto it = p.queue.upper_bound(route);
       it != p.queue.end() && below(it->first, route);) {
    it = p.queue.erase(it);
  }
  for (auto it = p.early.upper_bound(route);
       it != p.early.end() && below(it->first, route);) {
    it = p.early.erase(it);
  }
  for (auto it = p.held.upper_bound(route);
       it != p.held.end() && below(it->first, route);) {
    it = let_go(p, it);
  }
  if (!subdirs.any(*listing) || open_dirs >= p.descriptors) return;
  // A copy of the walk's descriptor: the walk closes its own when it moves.
  int fd = ::fcntl(dir_fd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return;
  queue_below(p, route, listing, subdirs, std::make_shared<OpenDir>(fd),
              drive_dev);
  note_peaks(p);
  bool wake = worth_waking(p);
  lock.unlock();
  if (wake) p.work.notify_all();
}

bool shed_read_ahead_descriptors() {
  Pool& p = *pool;
  std::unique_lock<std::mutex> lock(p.mu);
  if (open_dirs == 0) return false;
  p.descriptors = 0;
  p.queue.clear();
  p.early.clear();
  // The readings under way let go of theirs when they end; one that ended
  // meanwhile may have queued its subdirectories with its own.
  while (p.reading > 0) {
    p.taking = true;
    p.done.wait(lock);
    p.taking = false;
  }
  p.queue.clear();
  p.early.clear();
  for (auto& held : p.held) held.second.dir.reset();
  return true;
}

void forget_read_ahead(const std::string& host_path) {
  Pool& p = *pool;
  std::lock_guard<std::mutex> lock(p.mu);
  // The subdirectories of a changed directory are still the ones listed,
  // each checked when it is taken; the directory itself is read again.
  // One still being read is let go too: its path is not known until then.
  for (auto it = p.held.begin(); it != p.held.end();) {
    if (it->second.reading || it->second.path == host_path) {
      it = let_go(p, it);
    } else {
      ++it;
    }
  }
}

void forget_all_read_ahead() {
  Pool& p = *pool;
  std::lock_guard<std::mutex> lock(p.mu);
  p.queue.clear();
  p.early.clear();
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
    p.running = false;
    threads.swap(p.threads);
    p.work.notify_all();
    p.spare.notify_all();
  }
  for (std::thread& t : threads) t.join();
  std::lock_guard<std::mutex> lock(p.mu);
  p.queue.clear();
  p.early.clear();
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
  ReadAheadStats stats = pool->stats;
  stats.descriptors = open_dirs.load();
  stats.budget = pool->descriptors.load();
  return stats;
}

}  // namespace w16::dosfs
