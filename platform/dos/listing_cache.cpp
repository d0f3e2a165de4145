// listing_cache.cpp: the listings of recent directories, shared by the
// searches of one directory and by both passes of a walk over it, and the
// hand-over of what was read ahead as the walk enters a directory.
#include "platform/dos/listing_cache.h"

#include <unistd.h>

#include <algorithm>
#include <deque>

#include "platform/dos/critical_error.h"
#include "platform/dos/read_ahead.h"

namespace w16::dosfs {
namespace {

// The listings that live searches hold, and the few most recent others. A
// walk needs one of these (the directory whose two passes run back to
// back); a few more spare re-reads when the program looks up names in a
// directory it just left.
constexpr std::size_t kCachedListings = 8;
std::deque<std::shared_ptr<const Listing>> cache;

// What the walk took from the reading ahead as it entered a directory, for
// the search there that follows: the listing (or none).
struct Entered {
  bool taken = false;
  Route route;
  std::shared_ptr<const Listing> listing;
  DosStats counts;
  // The directory's stamp, taken as the walk entered it through the
  // descriptor its worker read it through.
  bool checked = false;
  DirStamp stamp;
};
Entered entered;

void drop_entered() {
  entered.taken = false;
  entered.checked = false;
  entered.listing.reset();
}

}  // namespace

std::shared_ptr<const Listing> live_listing(const std::string& host_path) {
  for (const auto& l : cache) {
    if (l->searches > 0 && l->host_path == host_path) return l;
  }
  return nullptr;
}

std::shared_ptr<const Listing> get_listing(const std::string& host_path,
                                           dev_t drive_dev, int dir_fd,
                                           bool* fd_at_start, bool lookup,
                                           const Route& route,
                                           const DirStamp* known) {
  if (lookup) {
    // Names are looked up in the listing a live search shows: the walk
    // enters and opens what its search has just reported.
    if (auto live = live_listing(host_path)) return live;
  }
  // Its listing taken as the walk entered it (the directory may have
  // changed since: it is checked as any other).
  const bool took = !lookup && entered.taken && entered.route == route;
  if (!lookup) entered.taken = false;
  const bool at_start = fd_at_start != nullptr && *fd_at_start;
  if (!at_start) known = nullptr;
  // The directory's stamp as it is now: the one taken as the walk entered
  // it through its worker's descriptor, else a stat when one is needed.
  DirStamp now;
  bool have_now = took && entered.checked;
  if (have_now) now = entered.stamp;
  auto need_now = [&] {
    if (have_now) return true;
    if (!stamp_now(dir_fd, &now)) {
      fail_if_entries_lost(host_path, "", errno);
      return false;
    }
    have_now = true;
    return true;
  };
  // A directory just entered, with its stamp known, is read under that
  // stamp without a stat; any other is looked for in the cache first.
  for (auto it = cache.begin(); it != cache.end(); ++it) {
    const Listing& l = **it;
    if (l.host_path != host_path) continue;
    if (known == nullptr || have_now) {
      if (!need_now()) return nullptr;
      if (l.current(now)) {
        // To the front, moved rather than copied.
        std::rotate(cache.begin(), it, std::next(it));
        return cache.front();
      }
    }
    let_go_of_listing(std::move(*it));
    cache.erase(it);
    break;
  }
  // A listing read ahead counts as this reading when it passes the same
  // check as a cached one: the directory is the one read and has not
  // changed since, and it was read after its last change.
  bool ahead = !lookup && read_ahead_on();
  DosStats counts;
  std::shared_ptr<const Listing> listing;
  if (took) {
    listing = std::move(entered.listing);
    counts = entered.counts;
  } else if (ahead) {
    listing = take_read_ahead(route, &counts);
  }
  if (listing && !need_now()) return nullptr;
  if (listing && listing->current(now)) {
    ++dos_stats().listings_taken_ahead;
  } else {
    if (known == nullptr && !need_now()) return nullptr;
    counts = DosStats{};
    if (fd_at_start != nullptr) *fd_at_start = false;
    listing = read_directory(host_path, drive_dev, have_now ? now : *known,
                             dir_fd, at_start, &counts);
    // A walk enters its subdirectories next, in this order. (A read that
    // loses entries gives a listing that carries its error, never nullptr.)
    if (ahead && listing && listing->error == 0) {
      read_ahead_below(route, listing, dir_fd, drive_dev);
    }
  }
  dos_stats().listings_read += counts.listings_read;
  dos_stats().entry_stats += counts.entry_stats;
  if (!listing) return nullptr;
  if (listing->error != 0) {
    // Met here or on a worker: the walk learns of it now, where it needs
    // the directory.
    fail_if_entries_lost(listing->host_path, listing->error_entry,
                         listing->error);
    return nullptr;
  }
  cache.push_front(listing);
  // Listings that live searches hold stay (each level of a walk holds its
  // directory's); of the others only the most recent few are kept.
  std::size_t unheld = 0;
  for (auto it = cache.begin(); it != cache.end();) {
    if ((*it)->searches == 0 && ++unheld > kCachedListings) {
      let_go_of_listing(std::move(*it));
      it = cache.erase(it);
    } else {
      ++it;
    }
  }
  return listing;
}

int take_entered_read_ahead(const Route& route, int parent_fd,
                            const char* name) {
  drop_entered();
  // Only into a walk under way: the searches start the reading ahead.
  if (!read_ahead_running()) return -1;
  int fd = -1;
  entered.listing =
      take_read_ahead(route, &entered.counts, parent_fd >= 0 ? &fd : nullptr);
  entered.route = route;
  entered.taken = true;
  if (fd < 0) return -1;
  // The descriptor is the directory's only while the name still shows it:
  // one removed or replaced since it was read is entered afresh. The stat
  // that shows it is also the check of its listing.
  const Listing& l = *entered.listing;
  DirStamp now;
  if (!stamp_at(parent_fd, name, &now) || now.dev != l.dev ||
      now.ino != l.ino) {
    ::close(fd);
    return -1;
  }
  entered.stamp = now;
  entered.checked = true;
  return fd;
}

void forget_listing(const std::string& host_path) {
  if (entered.listing && entered.listing->host_path == host_path) {
    drop_entered();
  }
  forget_read_ahead(host_path);
  for (auto it = cache.begin(); it != cache.end(); ++it) {
    if ((*it)->host_path == host_path) {
      cache.erase(it);
      return;
    }
  }
}

void forget_all_listings() {
  drop_entered();
  forget_all_read_ahead();
  cache.clear();
}

}  // namespace w16::dosfs
