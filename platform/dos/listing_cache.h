// listing_cache.h: the listings of recent directories, read once and shared
// by every search of a directory while one is live, and kept for the few most
// recent directories: the walker's two passes over a directory cost one
// listing. It takes what was read ahead (read_ahead.h) when it is current.
//
// Threads: the program's own thread alone.
#pragma once

#include <memory>
#include <string>

#include "platform/dos/listing.h"

namespace w16::dosfs {

// The listing of the directory open as `dir_fd` (host path `host_path`,
// the cache's key), on a drive whose file system is `drive_dev`
// (subdirectories of other file systems are left out). Uses the cached
// listing when the directory is unchanged. `*fd_at_start` says whether the
// descriptor's position is still at the start (it is false afterwards);
// nullptr: it may not be. A listing read for a search (not a `lookup`) is
// the walk's next directory at `route`: its subdirectories are read ahead
// on worker threads in the walk's order, and a later call takes such a
// listing when it passes the cache's check. `known`: the directory's stamp
// in its parent's listing, for one just entered and not read yet (its
// reading takes that stamp instead of a stat); nullptr: it is stat-ed.
// nullptr (errno set) when the directory cannot be read or searched. An
// error that loses part of the directory is a critical error
// (critical_error.h).
std::shared_ptr<const Listing> get_listing(const std::string& host_path,
                                           dev_t drive_dev, int dir_fd,
                                           bool* fd_at_start, bool lookup,
                                           const Route& route,
                                           const DirStamp* known = nullptr);
// The listing of `host_path` that a live search holds, or nullptr: names
// are looked up in what a search has just shown, without a check.
std::shared_ptr<const Listing> live_listing(const std::string& host_path);
// The walk enters the subdirectory `name` of the directory open as
// `parent_fd`, at `route`: what was read ahead for it is taken now, for the
// search there that follows (get_listing at `route`), and with it the
// descriptor that its worker read it through, when one was kept and `name`
// still shows that directory: the caller's to close. -1 otherwise (the
// caller opens it), and always when `parent_fd` is -1.
int take_entered_read_ahead(const Route& route, int parent_fd,
                            const char* name);
// Drops the cached listing of `host_path` after a change made through us.
void forget_listing(const std::string& host_path);
// Drops every cached listing.
void forget_all_listings();

}  // namespace w16::dosfs
