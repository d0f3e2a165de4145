// read_queue.cpp: the reading ahead's queue and held listings, in the
// walk's order (read_queue.h holds the rules).
#include "platform/dos/read_queue.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace w16::dosfs {
namespace {

std::atomic<std::size_t> live_open_dirs{0};

// Workers waiting for room are woken once there is room for this many: a
// wake-up costs the walk more than the reading of a small directory.
constexpr std::size_t kRoomBatch = 32;

// The index of the first subdirectory of `l` at or after `from`, or the
// entry count when there is none.
std::uint32_t next_subdir(const Listing& l, std::uint32_t from) {
  while (from < l.entries.size() && !l.entries[from].is_dir()) ++from;
  return from;
}

bool below(const Route& r, const Route& top) {
  return r.size() > top.size() && std::equal(top.begin(), top.end(), r.begin());
}

[[noreturn]] void broken(const char* what) {
  std::fprintf(stderr, "read_queue: broken invariant: %s\n", what);
  std::abort();
}

}  // namespace

OpenDir::OpenDir(int descriptor) : fd(descriptor) { ++live_open_dirs; }
OpenDir::~OpenDir() {
  if (fd >= 0) ::close(fd);
  --live_open_dirs;
}
int OpenDir::release() { return std::exchange(fd, -1); }
std::size_t open_dirs() { return live_open_dirs.load(); }

void ReadQueue::advance(Queue::iterator it, std::uint32_t after) {
  auto node = queue_.extract(it);
  const std::uint32_t next = next_subdir(*node.mapped().listing, after + 1);
  if (next >= node.mapped().listing->entries.size()) {
    spend_cursor(std::move(node));
    return;
  }
  node.key().back() = next;
  queue_.insert(std::move(node));
}

ReadQueue::HeldMap::iterator ReadQueue::let_go(HeldMap::iterator it) {
  if (it->second.being_read) {
    it->second.discard = true;
    return std::next(it);
  }
  ready_entries_ -= it->second.entries();
  ++stats_.dropped;
  auto next = std::next(it);
  spend_held(held_.extract(it));
  return next;
}

void ReadQueue::queue_below(const Route& route,
                            std::shared_ptr<const Listing> listing,
                            std::shared_ptr<OpenDir> dir, dev_t dev) {
  const std::uint32_t first = next_subdir(*listing, 0);
  if (first >= listing->entries.size() || !dir) return;
  Route key = route;
  key.push_back(first);
  queue_.insert_or_assign(
      std::move(key),
      Cursor{std::move(listing), std::move(dir), route.size(), dev});
}

void ReadQueue::walk_read(const Route& route,
                          std::shared_ptr<const Listing> listing,
                          std::shared_ptr<OpenDir> dir, dev_t dev) {
  pass_to(route);
  for (auto it = queue_.upper_bound(route);
       it != queue_.end() && below(it->first, route);) {
    auto next = std::next(it);
    spend_cursor(queue_.extract(it));
    it = next;
  }
  for (auto it = held_.upper_bound(route);
       it != held_.end() && below(it->first, route);) {
    it = let_go(it);
  }
  queue_below(route, std::move(listing), std::move(dir), dev);
  changed();
}

void ReadQueue::pass_to(const Route& route) {
  position_ = route;
  while (!queue_.empty() && queue_.begin()->first < route) {
    auto it = queue_.begin();
    const std::size_t depth = it->second.depth;
    if (route.size() > depth &&
        std::equal(route.begin(), route.begin() + depth, it->first.begin())) {
      advance(it, route[depth]);
    } else {
      spend_cursor(queue_.extract(it));
      ++stats_.dropped;
    }
  }
  for (auto it = held_.begin(); it != held_.end() && it->first < route;) {
    it = let_go(it);
  }
  changed();
}

// The entry of `map` for `route`: after pass_to(route) nothing comes before
// it but readings thrown away, so it is mostly the first, found with one
// comparison rather than a search.
namespace {
template <class Map>
typename Map::iterator find_from_start(Map& map, const Route& route) {
  auto it = map.begin();
  if (it != map.end() && it->first == route) return it;
  return map.find(route);
}
}  // namespace

ReadQueue::Found ReadQueue::take(const Route& route, Reading* out) {
  if (auto queued = find_from_start(queue_, route); queued != queue_.end()) {
    advance(queued, route.back());
  }
  auto it = find_from_start(held_, route);
  Found found = Found::kNothing;
  if (it != held_.end() && !it->second.discard) {
    if (it->second.being_read) {
      found = Found::kBeingRead;
    } else {
      ready_entries_ -= it->second.entries();
      *out = std::move(it->second.reading);
      spend_held(held_.extract(it));
      found = Found::kReady;
    }
  }
  changed();
  return found;
}

bool ReadQueue::within_room() const {
  return held_.size() < room() && ready_entries_ < kReadAheadEntries;
}

// Past the room, only the job that comes before everything held that the
// walk may still take (readings it has passed are thrown away as they end):
// nothing read is dropped for room, the walk frees it as it takes what it
// needs.
bool ReadQueue::may_start(const Route& next) const {
  if (within_room()) return true;
  auto first = held_.lower_bound(position_);
  return first == held_.end() || next < first->first;
}

bool ReadQueue::can_start() const {
  return !queue_.empty() && may_start(queue_.begin()->first);
}

bool ReadQueue::worth_waking() const {
  if (!can_start()) return false;
  auto first = held_.lower_bound(position_);
  return held_.size() + kRoomBatch <= room() || first == held_.end() ||
         queue_.begin()->first < first->first;
}

bool ReadQueue::start(Job* job) {
  while (can_start()) {
    auto top = queue_.begin();
    job->route = top->first;
    job->parent = top->second.listing;
    job->parent_dir = top->second.dir;
    job->dev = top->second.dev;
    advance(top, job->route.back());
    // An earlier reading of it, thrown away, has not ended yet: passed.
    if (held_.count(job->route) != 0) continue;
    Held& h = held_[job->route];
    h.dev = job->dev;
    ++reading_;
    changed();
    return true;
  }
  return false;
}

bool ReadQueue::finish(const Route& route, Reading reading) {
  auto it = held_.find(route);
  if (it == held_.end() || !it->second.being_read) {
    broken("a reading ends that was not started");
  }
  --reading_;
  ++stats_.read;
  bool queued = false;
  if (it->second.discard) {
    held_.erase(it);  // on the worker that made it
    ++stats_.dropped;
  } else {
    Held& h = it->second;
    h.being_read = false;
    h.reading = std::move(reading);
    ready_entries_ += h.entries();
    const Reading& r = h.reading;
    if (r.dir && r.listing && r.listing->error == 0) {
      const std::size_t before = queue_.size();
      queue_below(route, r.listing, r.dir, h.dev);
      queued = queue_.size() > before;
    }
  }
  changed();
  return queued;
}

void ReadQueue::forget(const std::string& host_path) {
  for (auto it = held_.begin(); it != held_.end();) {
    if (it->second.being_read || it->second.reading.path == host_path) {
      it = let_go(it);
    } else {
      ++it;
    }
  }
  changed();
}

void ReadQueue::clear() {
  queue_.clear();
  spent_.clear();
  for (auto it = held_.begin(); it != held_.end();) it = let_go(it);
  changed();
}

void ReadQueue::drop_dirs() {
  queue_.clear();
  for (auto& [route, h] : held_) h.reading.dir.reset();
  changed();
}

void ReadQueue::spend(std::shared_ptr<const Listing> listing) {
  // A large one is freed at once: its memory matters more than the time.
  if (!listing || listing->entries.size() > kSpentLargeListing) return;
  spent_.listings_.push_back(std::move(listing));
  spent_changed();
}

// A directory held open is let go of here, not where the rest is freed, so
// that every copy of one is dropped under the pool's lock (read_ahead.cpp).
void ReadQueue::spend_cursor(Queue::node_type node) {
  node.mapped().dir.reset();
  spent_.cursors_.push_back(std::move(node));
  spent_changed();
}

void ReadQueue::spend_held(HeldMap::node_type node) {
  node.mapped().reading.dir.reset();
  spent_.held_.push_back(std::move(node));
  spent_changed();
}

void ReadQueue::Spent::clear() {
  held_.clear();
  cursors_.clear();
  listings_.clear();
  close_fds();
}

void ReadQueue::Spent::close_fds() {
  for (int fd : fds_) ::close(fd);
  fds_.clear();
}

void ReadQueue::spend_fd(int fd, std::size_t cap) {
  if (spent_.fds_.size() >= cap) {
    ::close(fd);
    return;
  }
  spent_.fds_.push_back(fd);
}

bool ReadQueue::close_spent_fds() {
  const bool any = !spent_.fds_.empty();
  spent_.close_fds();
  return any;
}

void ReadQueue::spent_changed() {
  if (spent_.size() > kSpentCap) spent_.clear();
}

bool ReadQueue::collect(Spent* out, bool all) {
  if (spent_.size() < (all ? 1 : kSpentBatch)) return false;
  out->swap(spent_);
  return true;
}

void ReadQueue::changed() {
  stats_.peak_listings = std::max(stats_.peak_listings, held_.size());
  stats_.peak_entries = std::max(stats_.peak_entries, ready_entries_);
#if defined(W16_CHECKS)
  check();
#endif
}

void ReadQueue::check() const {
  for (const auto& [key, c] : queue_) {
    if (!c.listing || key.size() != c.depth + 1 ||
        key.back() >= c.listing->entries.size() ||
        !c.listing->entries[key.back()].is_dir()) {
      broken("1: a cursor's key names a subdirectory of its listing");
    }
    if (key < position_) broken("2: nothing queued before the walk");
  }
  std::size_t being_read = 0, entries = 0;
  for (const auto& [route, h] : held_) {
    if (route < position_ && !(h.being_read && h.discard)) {
      broken("2: nothing held before the walk but readings thrown away");
    }
    if (h.being_read) {
      ++being_read;
    } else {
      entries += h.entries();
      if (h.discard) broken("4: a ready listing marked to be thrown away");
    }
  }
  if (being_read != reading_) broken("3: reading() counts the readings");
  if (entries != ready_entries_) broken("3: ready_entries() counts entries");
  if (std::size_t(std::distance(held_.lower_bound(position_), held_.end())) >
      room() + 1) {
    broken("5: at most room() + 1 held");
  }
}

}  // namespace w16::dosfs
