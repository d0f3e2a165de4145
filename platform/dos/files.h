// files.h: what files.cpp offers the rest of the DOS layer besides the
// file calls of dos.h: what a path names for the calls that open, create,
// delete or rename a file (a listed entry, or a new name in an existing
// directory), the one way to open a regular file, and the handle table's
// reset.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "platform/dos/drives.h"

namespace w16::dosfs {

struct Target {
  DirRef dir;
  std::string dir_key;  // host path of the directory: the listing's key
  std::string name;     // host name of the entry in it (new or listed)
  bool exists = false;  // a listed entry matched the name
  std::uint8_t attrib = 0;
};

// The key under which a file this process writes is held
// (platform/host/held_file.h).
inline std::string claim_key(const Target& t) {
  return t.dir_key + '/' + t.name;
}

// Resolves `path`. A last component that matches a listed alias names that
// entry; one that matches none names a new entry under that very name, which
// must then be a valid 8.3 name. Returns false otherwise.
bool resolve_target(const char* path, Target* out);

// Whether `t` is an existing file whose owner lacks write permission (as
// in DOS, it is then not written over, truncated or deleted, whoever runs
// the program). Asked of the file itself: listings do not know it.
bool read_only(const Target& t);

// Opens the file `name` of the directory open as `dir_fd` without blocking
// and keeps it only if it is a regular file. Returns the descriptor, or -1.
int open_regular(int dir_fd, const std::string& name, int flags,
                 struct stat* st);

// Forgets every open file handle (the drive map's reset does this).
void forget_handles();

}  // namespace w16::dosfs
