// read_ahead.h: worker threads that read directories' listings ahead of a
// walk, in the walk's own depth-first order, so that the walk takes a
// listing instead of reading it. The program never sees the threads; only
// the listing cache talks to them.
//
// Threads: every call here is made by the program's own thread (the walk's:
// through the listing cache and the DOS services); the workers call only
// read_directory_at, and free what the walk let go of. A worker touches the listings it reads and the queue
// (read_queue.h), under the pool's lock; it never touches the cache, the
// drives or the searches. A fork waits for the readings under way and
// leaves the child without workers.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/dos/listing.h"
#include "platform/dos/read_queue.h"

namespace w16::dosfs {

// The walk is about to search the directory at `route`: the listing read
// ahead for it, removed from the held ones, or nullptr when there is none
// (one still waiting is taken off the queue: the caller reads it). Waits
// while a worker is reading it. Everything held or queued for directories
// that come before `route` in the walk's order is dropped: the walk has
// passed them. `*counts` gets the host work of its reading. The caller
// checks that the listing is current. With `dir_fd`, `*dir_fd` gets the
// directory's descriptor that its worker read it through, when it was
// kept (the caller's to close), else -1.
std::shared_ptr<const Listing> take_read_ahead(const Route& route,
                                               DosStats* counts,
                                               int* dir_fd = nullptr);
// The walk has read the listing at `route` itself, through `dir_fd` (which
// stays the caller's): what was read ahead below it is dropped, and its
// subdirectories are queued to be read in the walk's order; a worker that
// reads one queues its subdirectories in turn, as far ahead as the limits
// above allow.
void read_ahead_below(const Route& route,
                      const std::shared_ptr<const Listing>& listing, int dir_fd,
                      dev_t drive_dev);
// The walk lets go of `listing`: when it holds the last copy and workers
// are up, the listing is freed later on a worker (the thread that frees
// a block that another thread allocated pays for it), else now.
void let_go_of_listing(std::shared_ptr<const Listing> listing);
// The walk is done with its descriptor `fd` of a directory: closed later
// on a worker when workers are up (a few at most wait), else now.
void close_walk_directory(int fd);
// Whether listings are read ahead at all (starting the workers if need
// be). The workers: one fewer than the processors, at most four (none on
// one or two processors), unless set_read_ahead_workers names their number
// (main.cpp does, from W16_READ_AHEAD; 0: no reading ahead).
bool read_ahead_on();
// Whether the workers are up (started by a search, never by this call).
bool read_ahead_running();

// The process has run out of descriptors: every directory the pool holds
// open is let go, once the readings under way end, and none is held again
// until the workers start again. False when there was none to let go.
bool shed_read_ahead_descriptors();

// Drops what is queued, held or being read for the directory `host_path`
// (a reading under way is thrown away when it ends), or for every path.
void forget_read_ahead(const std::string& host_path);
void forget_all_read_ahead();

// Drops everything and joins the workers; they start again when needed.
// The process's exit sequence runs it. A child process after fork reads
// nothing ahead.
void stop_read_ahead();

// The most workers that set_read_ahead_workers takes.
constexpr int kMaxReadAheadWorkers = 8;
// The number of workers from now on (0 to kMaxReadAheadWorkers; -1: the
// default).
void set_read_ahead_workers(int count);
// For tests: waits until no worker is reading and none can start.
void wait_read_ahead_idle();

struct ReadAheadStats {
  std::uint64_t read = 0;            // directories read by the workers
  std::uint64_t dropped = 0;         // queued or read but never taken
  std::size_t peak_listings = 0;     // most listings held at once
  std::size_t peak_entries = 0;      // most entries in ready listings at once
  std::size_t peak_descriptors = 0;  // most directories held open at once
  std::size_t descriptors = 0;       // directories held open now
  std::size_t budget = 0;            // the most it may hold open
};
ReadAheadStats read_ahead_stats();

}  // namespace w16::dosfs
