// read_ahead.cpp: the pool of workers that read listings ahead of a walk.
// The order and the room are the queue's (read_queue.h); here are the
// threads, the lock and the reader.
//
// The pool's rules:
//  - The queue and every flag beside it are guarded by the pool's lock; a
//    worker holds it only to take a job and to hand its reading in. Every
//    host call of a reading runs without it.
//  - A worker reads a directory relative to its parent's descriptor, which
//    the queue keeps open while subdirectories of it wait: no path is ever
//    looked up whole. It keeps the directory it read open (for its own
//    subdirectories and for the walk to enter through) while the budget of
//    descriptors allows; past it, the walk reads those subdirectories when
//    it gets there.
//  - Every copy of a directory held open is made and dropped under the
//    lock, so the walk, under the lock, can tell that it holds the last one.
//  - What the walk lets go of (the listings it took, the queue's spent
//    nodes, its own directories' descriptors) is freed and closed by a
//    worker after it takes a job, outside the lock: on the walk's thread,
//    the bottleneck, a free of what another thread allocated costs a lock
//    of that thread's heap, and closing a directory costs more than a stat.
//  - The pool is never destroyed, so a worker still finishing at exit
//    touches nothing freed; the exit sequence joins the workers first.
//  - A fork waits for the readings under way, so that no worker is inside a
//    host call or holds a descriptor when the process is copied; the child
//    gets a pool that reads nothing ahead.
#include "platform/dos/read_ahead.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <utility>
#include <vector>

#include "platform/dos/read_queue.h"
#include "platform/host/descriptors.h"
#include "platform/host/quiet_thread.h"
#include "platform/host/thread_annotations.h"

namespace w16::dosfs {
namespace {

struct Pool {
  Mutex mu;
  std::condition_variable work;  // a job may start, or stopping
  std::condition_variable done;  // a reading ended
  ReadQueue queue W16_GUARDED_BY(mu);
  bool stopping W16_GUARDED_BY(mu) = false;
  bool pausing W16_GUARDED_BY(mu) = false;   // a fork waits for the readings
  bool disabled W16_GUARDED_BY(mu) = false;  // in a child process after fork
  bool taking W16_GUARDED_BY(mu) = false;    // the walk waits for a reading
  int idle W16_GUARDED_BY(mu) = 0;           // workers waiting for a job
  int wanted W16_GUARDED_BY(mu) = -1;        // set_read_ahead_workers
  std::vector<std::thread> threads W16_GUARDED_BY(mu);
  // The most directories held open: settled as the workers start, 0 once
  // the process ran out of descriptors. Read by a worker without the lock.
  std::atomic<std::size_t> budget{0};
  std::size_t peak_descriptors W16_GUARDED_BY(mu) = 0;
  std::atomic<bool> running{false};  // the workers are up
  // Every worker and the walk have a processor of their own: the lock
  // spins before it sleeps, and the walk leaves its frees and closes to
  // the workers. Else they would take the walk's processor from it.
  std::atomic<bool> spare_cores{false};
};

Pool* pool = new Pool;

// The directories the pool may hold open: half of what the process may
// open, so that the walk, the catalog and the archives keep theirs, and no
// more than the held listings and the directories read through need.
std::size_t descriptor_budget() {
  return std::min(descriptor_limit() / 2, kReadAheadListings / 2 * 3);
}

// Makes the process's table of descriptors large enough for `count` more
// than it uses now, before the workers start. The kernel grows the table as
// descriptors are opened, and while the process has threads each growth
// waits for a grace period of its read-copy-update, in which every thread
// that opens anything waits too. With one thread the table grows at once.
void reserve_descriptors(std::size_t count) {
  const int probe = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (probe < 0) return;
  const std::size_t want =
      std::min(std::size_t(probe) + count, descriptor_limit() - 1);
  const int far = ::fcntl(probe, F_DUPFD_CLOEXEC, int(want));
  if (far >= 0) ::close(far);
  ::close(probe);
}

// Reads the job's directory, every host call without the lock: the
// reader's part of the pool.
ReadQueue::Reading read_job(const ReadQueue::Job& job, std::size_t budget) {
  ReadQueue::Reading r;
  const Listing& parent = *job.parent;
  const Entry& entry = parent.entries[job.route.back()];
  const char* name = parent.host(entry);
  r.path = parent.host_path;
  if (r.path.empty() || r.path.back() != '/') r.path += '/';
  r.path += name;
  int fd = -1;
  r.listing = read_directory_at(job.parent_dir->fd, name, r.path, job.dev,
                                parent.subdir(entry), &fd, &r.counts);
  if (fd < 0) return r;
  // Directories without subdirectories, kept only for the walk to enter
  // through, take up to two thirds of the budget: the rest stays for those
  // whose subdirectories are read through them.
  const bool usable = r.listing && r.listing->error == 0;
  bool subdirs = false;
  if (usable) {
    for (const Entry& e : r.listing->entries) {
      if (e.is_dir()) {
        subdirs = true;
        break;
      }
    }
  }
  if (usable && open_dirs() < (subdirs ? budget : budget / 3 * 2)) {
    r.dir = std::make_shared<OpenDir>(fd);
  } else {
    ::close(fd);
  }
  return r;
}

void note_descriptors(Pool& p) W16_REQUIRES(p.mu) {
  p.peak_descriptors = std::max(p.peak_descriptors, open_dirs());
}

// What the walk let go of, to be handed to the queue (and freed by a
// worker) the next time the walk holds the lock: the walk's thread alone.
std::vector<std::shared_ptr<const Listing>> let_go_of;
std::vector<int> to_close;

// Descriptors that wait to be closed at most: few, beside the walk's own
// and the pool's budget, when the process may open few.
std::size_t closing_cap() {
  static const std::size_t cap =
      std::min<std::size_t>(64, descriptor_limit() / 16);
  return cap;
}

void work(Pool* p) {
  pthread_setname_np(pthread_self(), "read-ahead");
  ReadQueue::Spent spent;  // freed here, outside the lock
  MutexLock lock(p->mu);
  for (;;) {
    ReadQueue::Job job;
    while (!p->stopping && (p->pausing || !p->queue.start(&job))) {
      if (p->queue.collect(&spent, true)) {
        lock.unlock();
        spent.clear();
        lock.lock();
        continue;
      }
      ++p->idle;
      lock.wait(p->work);
      --p->idle;
    }
    if (p->stopping) return;
    // More may start now: one more worker is woken, who wakes the next.
    if (p->idle > 0 && p->queue.worth_waking()) p->work.notify_one();
    const std::size_t budget = p->budget.load(std::memory_order_relaxed);
    p->queue.collect(&spent);
    lock.unlock();
    spent.clear();
    ReadQueue::Reading r = read_job(job, budget);
    // Not seen by anyone else until it is handed in.
    std::shared_ptr<OpenDir> own = r.dir;
    lock.lock();
    const Route route = std::move(job.route);
    job = ReadQueue::Job{};  // its copies of the parent go under the lock
    const bool queued = p->queue.finish(route, std::move(r));
    note_descriptors(*p);
    // A directory thrown away with its reading is closed outside the lock:
    // no one else holds it.
    const bool last = own && own.use_count() == 1;
    if (!last) own.reset();
    const bool wake_walk = p->taking || p->pausing;
    const bool wake_worker = queued && p->idle > 0 && p->queue.worth_waking();
    if (!wake_walk && !wake_worker && !last) continue;
    lock.unlock();
    if (wake_walk) p->done.notify_all();
    if (wake_worker) p->work.notify_one();
    own.reset();
    lock.lock();
  }
}

int worker_count(const Pool& p) W16_REQUIRES(p.mu) {
  if (p.wanted >= 0) return p.wanted;
  // One fewer than the processors, at most four: the walk keeps one busy.
  // More than four contend for the kernel's directory locks. With one
  // processor there is nothing to overlap, and with two the walk and its
  // one worker take turns more than they overlap: a warm walk is faster
  // alone there, a cold one no slower (bench/README.md).
  const unsigned cores = usable_cores();
  return cores < 3 ? 0 : int(std::min(cores - 1, 4u));
}

void before_fork() W16_NO_THREAD_SAFETY_ANALYSIS {
  pool->mu.lock();  // held across the fork
  pool->pausing = true;
  while (pool->queue.reading() > 0) {
    std::unique_lock<std::mutex> lock(pool->mu.native(), std::adopt_lock);
    pool->done.wait(lock);
    lock.release();
  }
}
void after_fork_parent() W16_NO_THREAD_SAFETY_ANALYSIS {
  pool->pausing = false;
  pool->work.notify_all();
  pool->mu.unlock();
}
void after_fork_child() W16_NO_THREAD_SAFETY_ANALYSIS {
  // The old pool's lock and conditions may show waiters that are not there:
  // it is left as it is, never touched again.
  pool = new Pool;
  pool->disabled = true;
}

// Starts the workers if there are none.
bool started(Pool& p) W16_REQUIRES(p.mu) {
  if (p.disabled || p.stopping) return false;
  if (!p.threads.empty()) return true;
  const int count = worker_count(p);
  if (count <= 0) return false;
  p.budget = descriptor_budget();
  reserve_descriptors(p.budget + 64);
  static bool hooked = false;
  if (!hooked) {
    hooked = true;
    pthread_atfork(before_fork, after_fork_parent, after_fork_child);
  }
  const bool spare = usable_cores() > unsigned(count) + 1;
  p.spare_cores = spare;
  p.mu.set_spins(spare ? 200 : 0);
  for (int i = 0; i < count; ++i) {
    p.threads.push_back(start_quiet_thread([&p] { work(&p); }));
  }
  p.running = true;
  return true;
}

}  // namespace

bool read_ahead_on() {
  Pool& p = *pool;
  if (p.running.load(std::memory_order_acquire)) return true;
  MutexLock lock(p.mu);
  return started(p);
}

namespace {
bool leaving_to_workers() {
  return read_ahead_running() &&
         pool->spare_cores.load(std::memory_order_relaxed);
}
}  // namespace

void let_go_of_listing(std::shared_ptr<const Listing> listing) {
  if (listing && listing.use_count() == 1 && leaving_to_workers()) {
    let_go_of.push_back(std::move(listing));
  }
}

void close_walk_directory(int fd) {
  if (fd < 0) return;
  if (!leaving_to_workers() || to_close.size() >= closing_cap()) {
    ::close(fd);
    return;
  }
  to_close.push_back(fd);
}

bool read_ahead_running() {
  return pool->running.load(std::memory_order_acquire);
}

std::shared_ptr<const Listing> take_read_ahead(const Route& route,
                                               DosStats* counts, int* dir_fd) {
  if (dir_fd != nullptr) *dir_fd = -1;
  Pool& p = *pool;
  MutexLock lock(p.mu);
  for (auto& l : let_go_of) p.queue.spend(std::move(l));
  let_go_of.clear();
  for (int fd : to_close) p.queue.spend_fd(fd, closing_cap());
  to_close.clear();
  p.queue.pass_to(route);
  ReadQueue::Reading r;
  ReadQueue::Found found;
  while ((found = p.queue.take(route, &r)) == ReadQueue::Found::kBeingRead) {
    p.taking = true;
    lock.wait(p.done);
    p.taking = false;
  }
  if (found == ReadQueue::Found::kNothing) return nullptr;
  *counts = r.counts;
  // The walk's own once nothing else holds it: it is in the queue no
  // longer, and a worker reading through it drops it under the lock.
  const bool last = r.dir && r.dir.use_count() == 1;
  int fd = -1;
  if (r.dir && dir_fd != nullptr) {
    fd = last ? r.dir->release() : ::fcntl(r.dir->fd, F_DUPFD_CLOEXEC, 0);
  }
  r.dir.reset();
  const bool wake = p.idle > 0 && p.queue.worth_waking();
  lock.unlock();
  if (wake) p.work.notify_one();
  if (dir_fd != nullptr) *dir_fd = fd;
  return std::move(r.listing);
}

void read_ahead_below(const Route& route,
                      const std::shared_ptr<const Listing>& listing, int dir_fd,
                      dev_t drive_dev) {
  Pool& p = *pool;
  MutexLock lock(p.mu);
  if (!started(p)) return;
  std::shared_ptr<OpenDir> dir;
  const bool any = std::any_of(listing->entries.begin(), listing->entries.end(),
                               [](const Entry& e) { return e.is_dir(); });
  if (any && open_dirs() < p.budget.load()) {
    // A copy of the walk's descriptor: the walk closes its own when it moves.
    const int fd = ::fcntl(dir_fd, F_DUPFD_CLOEXEC, 0);
    if (fd >= 0) dir = std::make_shared<OpenDir>(fd);
  }
  p.queue.walk_read(route, listing, std::move(dir), drive_dev);
  note_descriptors(p);
  const bool wake = p.idle > 0 && p.queue.worth_waking();
  lock.unlock();
  if (wake) p.work.notify_one();
}

bool shed_read_ahead_descriptors() {
  Pool& p = *pool;
  MutexLock lock(p.mu);
  // The walk's descriptors waiting to be closed go first.
  bool closed = !to_close.empty();
  for (int fd : to_close) ::close(fd);
  to_close.clear();
  closed = p.queue.close_spent_fds() || closed;
  if (open_dirs() == 0) return closed;
  p.budget = 0;
  p.queue.drop_dirs();
  // The readings under way let go of theirs when they end; one that ended
  // meanwhile may have queued its subdirectories with its own.
  while (p.queue.reading() > 0) {
    p.taking = true;
    lock.wait(p.done);
    p.taking = false;
  }
  p.queue.drop_dirs();
  return true;
}

void forget_read_ahead(const std::string& host_path) {
  Pool& p = *pool;
  MutexLock lock(p.mu);
  // The subdirectories of a changed directory are still the ones listed,
  // each checked when it is taken; the directory itself is read again.
  p.queue.forget(host_path);
}

void forget_all_read_ahead() {
  Pool& p = *pool;
  MutexLock lock(p.mu);
  p.queue.clear();
}

void stop_read_ahead() {
  Pool& p = *pool;
  std::vector<std::thread> threads;
  {
    MutexLock lock(p.mu);
    if (p.threads.empty()) return;
    p.stopping = true;
    p.running = false;
    threads.swap(p.threads);
    p.work.notify_all();
  }
  for (std::thread& t : threads) t.join();
  let_go_of.clear();
  for (int fd : to_close) ::close(fd);
  to_close.clear();
  MutexLock lock(p.mu);
  p.queue.clear();
  p.stopping = false;
}

void set_read_ahead_workers(int count) {
  stop_read_ahead();
  MutexLock lock(pool->mu);
  pool->wanted = count;
}

void wait_read_ahead_idle() {
  Pool& p = *pool;
  MutexLock lock(p.mu);
  while (!p.threads.empty() && (p.queue.reading() > 0 || p.queue.can_start())) {
    lock.wait_for(p.done, std::chrono::milliseconds(5));
  }
}

ReadAheadStats read_ahead_stats() {
  Pool& p = *pool;
  MutexLock lock(p.mu);
  const ReadQueue::Stats& q = p.queue.stats();
  ReadAheadStats stats;
  stats.read = q.read;
  stats.dropped = q.dropped;
  stats.peak_listings = q.peak_listings;
  stats.peak_entries = q.peak_entries;
  stats.peak_descriptors = p.peak_descriptors;
  stats.descriptors = open_dirs();
  stats.budget = p.budget.load();
  return stats;
}

}  // namespace w16::dosfs
