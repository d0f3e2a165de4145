// read_ahead.h: worker threads that read the listings of subdirectories
// ahead of a walk, so that the walk takes a listing instead of reading it.
// The program never sees the threads; only the listing cache talks to them.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/listing.h"

namespace w16::dosfs {

// Listings held at once, ready or being read; entries in the ready ones;
// directories waiting to be read. Past these, what the walk needs last is
// dropped (it is then read when reached), so memory does not grow with the
// tree.
constexpr std::size_t kReadAheadListings = 32;
constexpr std::size_t kReadAheadEntries = 65536;
constexpr std::size_t kReadAheadQueue = 1024;

// Queues the directories `paths` (host paths on a file system `drive_dev`,
// in the order a walk enters them) to be read ahead; the most recently
// queued are read first, the first of `paths` first among them. A path
// already being read or read is left as it is. Starts the workers on first
// use: min(3, cores - 1) of them, none on one or two cores; the environment
// variable W16_READ_AHEAD=N sets their number (0: no reading ahead).
void read_ahead(std::vector<std::string> paths, dev_t drive_dev);
// Whether listings are read ahead at all (starting the workers if need be),
// so that a caller builds no paths for nothing.
bool read_ahead_on();

// The listing read ahead for `path`, removed from the held ones, or nullptr
// when there is none (a path still waiting is taken off the queue: the
// caller reads it). Waits while a worker is reading it. `*counts` gets the
// host work of its reading. The caller checks the listing is current.
std::shared_ptr<const Listing> take_read_ahead(const std::string& path,
                                               DosStats* counts);

// Drops what is queued, held or being read for `path` (a reading under way
// is thrown away when it ends), or for every path.
void forget_read_ahead(const std::string& path);
void forget_all_read_ahead();

// Drops everything and joins the workers; they start again when needed.
// Also runs at exit. A child process after fork reads nothing ahead.
void stop_read_ahead();

// For tests: the number of workers from now on (-1: the default).
void set_read_ahead_workers(int count);
// For tests: waits until no worker is reading and none can start.
void wait_read_ahead_idle();

struct ReadAheadStats {
  std::uint64_t read = 0;         // directories read by the workers
  std::uint64_t dropped = 0;      // queued or read but never taken
  std::size_t peak_listings = 0;  // most listings held at once
  std::size_t peak_entries = 0;   // most entries in ready listings at once
};
ReadAheadStats read_ahead_stats();

}  // namespace w16::dosfs
