// drives.h: the drive map, the current drive and each drive's current
// directory, and the resolution of DOS paths to host paths through aliases.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/listing_cache.h"

namespace w16::dosfs {

// One step below a drive's root: the host name, the alias it is shown as,
// and its entry's index and flags in its parent's listing.
struct Component {
  std::string host;
  std::string alias;
  std::uint32_t index = 0;
  std::uint8_t flags = 0;
};

// A directory on a drive.
struct DirRef {
  int drive = 0;  // 1 = A:
  std::vector<Component> path;
};

// The host path of the root of `drive` ("" when it is not mapped).
const std::string& drive_root(int drive);
// The directory's host path: a key for caches, never opened (it may be far
// longer than the host allows a path to be).
std::string host_path(const DirRef& dir);
// The directory's place in the walk's order.
Route route_of(const DirRef& dir);

// A directory's descriptor for one call: one that the drive holds (the
// current directory or one above it), or one opened for the call, relative
// to the nearest held one, and closed with this.
class DirFd {
 public:
  DirFd() = default;
  DirFd(int fd, bool owned) : fd_(fd), owned_(owned) {}
  DirFd(DirFd&& o) noexcept : fd_(o.fd_), owned_(o.owned_) { o.fd_ = -1; }
  DirFd& operator=(DirFd&&) = delete;
  ~DirFd();
  int get() const { return fd_; }
  bool owned() const { return owned_; }
  // Makes a held descriptor one of its own (a copy), so that opening
  // another directory cannot give it up. False when no copy can be had.
  bool own();
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  bool owned_ = false;
};
// The descriptor of `dir`, or one that is not valid (errno set).
DirFd open_dir(const DirRef& dir);
// openat that, when the process is out of descriptors, gives up descriptors
// the drives hold (never `at`, nor a drive's current directory) and tries
// again: a given-up directory is opened again from its parent when needed.
int open_at(int at, const char* name, int flags, mode_t mode = 0);

// The listing of a drive's current directory, or nullptr; `lookup` as
// for get_listing.
std::shared_ptr<const Listing> cwd_listing(int drive, bool lookup = false);
// Whether a drive's current directory is its root.
bool cwd_is_root(int drive);
// The listing of a directory, or nullptr; `lookup` as for get_listing.
std::shared_ptr<const Listing> listing_of(const DirRef& dir,
                                          bool lookup = false);

// Resolves `path` (drive prefix, absolute or relative, "." and "..", aliases
// in any case) to a directory. Returns false when a component names no
// listed directory, ".." would leave the root, or the drive is not mapped.
bool resolve_dir(const char* path, DirRef* out);
// Splits `path` into its directory (resolved) and its last component (as
// written). Returns false when the directory does not resolve or the last
// component is empty, "." or "..".
bool resolve_parent(const char* path, DirRef* dir, std::string* last);

}  // namespace w16::dosfs

namespace w16 {

// The drive map's set-up, for platform/main.cpp and tests (the program
// never includes this file).
// Forgets every mapping and closes the drives' own descriptors; the
// current drive becomes C: (or the lowest mapped drive once one is mapped).
// reset_drives (reset.h) does this after the searches, files and listings
// that stand on the drives are gone.
void unmap_all_drives();
// Whether `letter` (either case) names a drive that can be mapped: C to Z.
bool is_drive_letter(char letter);
// Maps drive letter `letter` ('C'..'Z', either case) to the host directory.
// Returns false and sets *error when the letter or the directory is not good.
bool map_drive(char letter, const std::string& host_directory,
               std::string* error);

}  // namespace w16
