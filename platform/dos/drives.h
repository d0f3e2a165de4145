// drives.h: the drive map, the current drive and each drive's current
// directory, and the resolution of DOS paths to host paths through aliases.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/dos/listing.h"

namespace w16::dosfs {

// One step below a drive's root: the host name and the alias it is shown as.
struct Component {
  std::string host;
  std::string alias;
};

// A directory on a drive.
struct DirRef {
  int drive = 0;  // 1 = A:
  std::vector<Component> path;
};

// The host path of the root of `drive` ("" when it is not mapped).
const std::string& drive_root(int drive);
std::string host_path(const DirRef& dir);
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
