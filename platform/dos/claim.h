// claim.h: files that this process writes and later installs or deletes
// (the temporary catalog). Such a file is always made new, never an
// existing one written in place, and it is held under an exclusive flock
// from its creation until it is installed, deleted or the process ends, so
// that two processes writing into one directory never share a file.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace w16::dosfs {

// Makes `name` in the directory open as `dir_fd` a new empty regular file
// (mode 0666 less the umask, this process's owner), locked. What stood at
// the name before is never opened for writing: a file that no live writer
// holds (a dead run's leftover, a hard link, a file another user put
// there) is unlinked first, so what it shares with other names keeps its
// bytes. Returns a write-only descriptor with *st filled, or -1: errno
// EBUSY when a live writer holds the name; ELOOP for a symbolic link,
// EACCES for what is not a regular file its owner may write.
int create_claimed(int dir_fd, const std::string& name, struct stat* st);

// Records that this process holds the file `key` (a directory's host path,
// '/', the host name), open as `fd` (a copy is kept, so the lock outlives
// the caller's descriptor). False when no copy can be had.
bool keep_claim(const std::string& key, int fd, const struct stat& st);

// Whether this process holds a claim on `key`; whether the name `name` in
// the directory open as `dir_fd` still refers to the claimed file.
bool has_claim(const std::string& key);
bool claim_still_named(const std::string& key, int dir_fd,
                       const std::string& name);
// The claimed file's own descriptor (for a flush to the disk), or -1.
int claim_fd(const std::string& key);
// Lets the claim go (its lock with it).
void release_claim(const std::string& key);
void forget_claims();

}  // namespace w16::dosfs
