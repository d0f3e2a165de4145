// target.h: what a path names for the calls that open, create, delete or
// rename a file: a listed entry, or a new name in an existing directory.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos/drives.h"

namespace w16::dosfs {

struct Target {
  DirRef dir;
  std::string dir_host;  // host path of the directory
  std::string host;      // host path of the entry (new or listed)
  bool exists = false;   // a listed entry matched the name
  std::uint8_t attrib = 0;
};

// Resolves `path`. A last component that matches a listed alias names that
// entry; one that matches none names a new entry under that very name, which
// must then be a valid 8.3 name. Returns false otherwise.
bool resolve_target(const char* path, Target* out);

// Opens a host file without blocking and keeps it only if it is a regular
// file. Returns the descriptor, or -1.
int open_regular(const std::string& host, int flags, struct stat* st);

}  // namespace w16::dosfs
