// read_queue.h: what the reading ahead holds, as a plain value without
// threads: the directories waiting to be read, in the walk's depth-first
// order, and the listings being read or ready for the walk. The pool
// (read_ahead.cpp) keeps one under its lock and does the reading; the tests
// drive one with tables of events.
//
// A directory waiting to be read costs nothing of its own: the queue holds
// one cursor per listing whose subdirectories wait, keyed by the route of
// the next of them, so the first key is the directory read next.
//
// Invariants (check() holds them; in builds with W16_CHECKS every change
// ends with it):
//  1. A cursor's key is its listing's route and the index of a subdirectory
//     entry of that listing.
//  2. Nothing queued or held comes before the walk's position (the route it
//     last took or passed) in the walk's order, but readings under way that
//     are to be thrown away when they end.
//  3. reading() counts the held directories being read; the entries of the
//     ready ones are ready_entries().
//  4. A held listing that is ready is never marked to be thrown away (it is
//     dropped at once instead).
//  5. At most room() + 1 listings are held at or after the walk's position:
//     past the room only the one that the walk needs before all others is
//     started.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/listing.h"

namespace w16::dosfs {

// Listings held at once, ready or being read, and entries in the ready
// ones: past these only the directory that the walk needs first is read
// (whatever its size), so memory does not grow with the tree.
constexpr std::size_t kReadAheadListings = 512;
constexpr std::size_t kReadAheadEntries = 65536;

// A directory held open while subdirectories of it wait to be read, or
// until the walk enters it. Counts itself in open_dirs() while it lives.
struct OpenDir {
  explicit OpenDir(int descriptor);
  ~OpenDir();
  OpenDir(const OpenDir&) = delete;
  OpenDir& operator=(const OpenDir&) = delete;
  // Hands the descriptor over: it is no longer closed here.
  int release();
  int fd;
};
// The OpenDir objects alive now (safe on any thread).
std::size_t open_dirs();

class ReadQueue {
 public:
  // A directory to read: the subdirectory at route.back() of `parent`,
  // whose own route is the rest of `route`, open as `parent_dir`.
  struct Job {
    Route route;
    std::shared_ptr<const Listing> parent;
    std::shared_ptr<OpenDir> parent_dir;
    dev_t dev = 0;
  };
  // What a reading gave: the listing (nullptr: the directory could not be
  // read), its host work, and its own directory when kept open.
  struct Reading {
    std::string path;
    std::shared_ptr<const Listing> listing;
    DosStats counts;
    std::shared_ptr<OpenDir> dir;
  };
  enum class Found { kNothing, kBeingRead, kReady };

  struct Stats {
    std::uint64_t read = 0;         // readings finished
    std::uint64_t dropped = 0;      // queued or read but never taken
    std::size_t peak_listings = 0;  // most listings held at once
    std::size_t peak_entries = 0;   // most entries in ready listings at once
  };

  // The walk has read the directory at `route` itself (`dir` open on it, or
  // nullptr): it is passed to, what was queued or held below it dropped,
  // and its subdirectories queued to be read through `dir`.
  void walk_read(const Route& route, std::shared_ptr<const Listing> listing,
                 std::shared_ptr<OpenDir> dir, dev_t dev);
  // The walk is at `route`: whatever comes before it is dropped (a reading
  // under way is thrown away when it ends); a cursor of a directory above
  // it moves on past the subdirectory that the walk is in.
  void pass_to(const Route& route);
  // What there is for `route` (after pass_to(route)): nothing (one still
  // waiting is taken off the queue: the walk reads it itself), one being
  // read, or a ready reading, moved to `*out` and no longer held.
  Found take(const Route& route, Reading* out);

  // Whether a job may start now: one is queued and the room allows it.
  bool can_start() const;
  // Whether starting the next job is worth a wake-up: it may start, and
  // either a batch of room is free or it is the one the walk needs first.
  bool worth_waking() const;
  // Takes the next job that may start into `*job`, held as being read.
  // False when none may.
  bool start(Job* job);
  // The reading of `route` ended: it is held ready, its subdirectories
  // queued to be read through its `dir` (when kept), or it is thrown away
  // when it was let go meanwhile. Returns whether subdirectories were
  // queued.
  bool finish(const Route& route, Reading reading);

  // Lets go of what is held for `host_path` and of every reading under way
  // (its path is not known until it ends); the queue stays.
  void forget(const std::string& host_path);
  // Drops everything (readings under way are thrown away when they end).
  void clear();
  // Drops the queue and every directory held open (the process ran out of
  // descriptors); the listings held stay.
  void drop_dirs();

  std::size_t reading() const { return reading_; }
  std::size_t held() const { return held_.size(); }
  std::size_t ready_entries() const { return ready_entries_; }
  bool queue_empty() const { return queue_.empty(); }
  const Stats& stats() const { return stats_; }
  static std::size_t room() { return kReadAheadListings; }

  // What was let go of (held listings taken or dropped, cursors used up,
  // listings handed in by the walk with spend()), kept to be freed by
  // `collect` on a worker, outside the lock: the walk's thread never pays
  // for freeing what another thread allocated. Freed where it is once it
  // grows past kSpentCap (no worker came by), and a listing of more than
  // kSpentLargeListing entries at once.
  class Spent;
  void spend(std::shared_ptr<const Listing> listing);
  // A descriptor of the walk's to be closed with the rest; closed now when
  // `cap` are waiting already.
  void spend_fd(int fd, std::size_t cap);
  // Closes the descriptors waiting there now; false when there were none.
  bool close_spent_fds();
  // Moves what was let go of into `*out` once there is a batch of it
  // (whatever there is with `all`); true when it did.
  bool collect(Spent* out, bool all = false);

  // Holds the invariants above; aborts with a message naming the broken
  // one.
  void check() const;

 private:
  // The subdirectories of one listing still to be read, in order.
  struct Cursor {
    std::shared_ptr<const Listing> listing;
    std::shared_ptr<OpenDir> dir;  // the listing's directory
    std::size_t depth = 0;         // of the listing's route: the key less one
    dev_t dev = 0;
  };
  // A directory taken by a job: being read, then ready.
  struct Held {
    bool being_read = true;
    bool discard = false;  // passed or forgotten while being read
    dev_t dev = 0;         // the drive's file system
    Reading reading;
    std::size_t entries() const {
      return reading.listing ? reading.listing->entries.size() : 0;
    }
  };
  using Queue = std::map<Route, Cursor>;
  using HeldMap = std::map<Route, Held>;

 public:
  class Spent {
   public:
    Spent() = default;
    Spent(const Spent&) = delete;
    Spent& operator=(const Spent&) = delete;
    ~Spent() { clear(); }
    std::size_t size() const {
      return held_.size() + cursors_.size() + listings_.size() + fds_.size();
    }
    void clear();
    void close_fds();
    void swap(Spent& other) {
      held_.swap(other.held_);
      cursors_.swap(other.cursors_);
      listings_.swap(other.listings_);
      fds_.swap(other.fds_);
    }

   private:
    friend class ReadQueue;
    std::vector<HeldMap::node_type> held_;
    std::vector<Queue::node_type> cursors_;
    std::vector<std::shared_ptr<const Listing>> listings_;
    std::vector<int> fds_;
  };

 private:
  static constexpr std::size_t kSpentBatch = 64, kSpentCap = 8192,
                               kSpentLargeListing = 4096;
  void spend_cursor(Queue::node_type node);
  void spend_held(HeldMap::node_type node);
  void spent_changed();

  void advance(Queue::iterator it, std::uint32_t after);
  HeldMap::iterator let_go(HeldMap::iterator it);
  void queue_below(const Route& route, std::shared_ptr<const Listing> listing,
                   std::shared_ptr<OpenDir> dir, dev_t dev);
  bool within_room() const;
  bool may_start(const Route& next) const;
  void changed();  // notes the peaks; checks in builds with W16_CHECKS

  Queue queue_;
  HeldMap held_;
  Spent spent_;
  Route position_;  // the walk's
  std::size_t reading_ = 0, ready_entries_ = 0;
  Stats stats_;
};

}  // namespace w16::dosfs
