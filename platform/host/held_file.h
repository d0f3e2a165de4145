// held_file.h: files that this process makes new and holds under an
// exclusive flock from their creation until they are installed over their
// final name or deleted (the temporary catalog, a new settings file), the
// sweep of those that a dead writer left, and their install.
//
// The lock is the file's own flock. A file at the name that is locked
// belongs to a live writer; one that is not is left over and may go. A
// sweeper that takes the lock of a leftover makes sure that the name still
// refers to it before it unlinks it, and a writer that has just made its
// file makes sure, once it holds the lock, that the name still refers to
// its file: a writer whose new file was taken for a leftover in the moment
// between its creation and its lock finds that out and starts again.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace w16 {

// How a held file's directory entries are opened: openat, or a caller's
// own that frees descriptors when the process has none left.
using OpenAt = int (*)(int dir_fd, const char* name, int flags, mode_t mode);
int plain_openat(int dir_fd, const char* name, int flags, mode_t mode);

// Whether `name` in the directory open as `dir_fd` (not followed if it is a
// link) is the file `st` describes.
bool still_named(int dir_fd, const std::string& name, const struct stat& st);

// Removes the file at `name` if no live writer holds it, after checking
// that the name still refers to the file it locked. Returns 0 when the name
// is free to be made (nothing was there, or it went), -1 otherwise: errno
// EBUSY when a live writer holds it, EACCES for what is not a regular file
// whose owner may write it (the DOS read-only rule holds for it), or why it
// could not be opened or unlinked.
int remove_leftover(int dir_fd, const std::string& name,
                    OpenAt open_at = plain_openat);

// Makes `name` in the directory open as `dir_fd` a new empty regular file
// (`mode` less the umask, this process's owner), locked. What stood at the
// name before is never opened for writing: a leftover is removed first
// (remove_leftover), so what it shares with other names keeps its bytes.
// Returns a write-only descriptor with *st filled, or -1 with errno as
// remove_leftover's (ELOOP for a symbolic link at the name).
int create_held(int dir_fd, const std::string& name, mode_t mode,
                struct stat* st, OpenAt open_at = plain_openat);

// Renames `from` to the new name `to`, never over an entry of that name.
// Where the file system cannot refuse a replacement itself, the name is
// looked at first. Returns renameat's result.
int rename_to_new(int from_dir, const std::string& from, int to_dir,
                  const std::string& to);

// Installs the file written through `fd` (at `from`): flushes it to the
// disk, renames it over `to` (only to a new name unless `replace`), then
// flushes the directories. Returns 0 once the new name is in place (a
// failed flush of a directory is not reported: the name holds the new file
// whatever it says), -1 with errno and nothing renamed otherwise.
int install_held(int fd, int from_dir, const std::string& from, int to_dir,
                 const std::string& to, bool replace);

// The files this process holds, by a key of the caller's (a host path).
// keep_held records `fd` under `key` (a copy is kept, so the lock outlives
// the caller's descriptor); false when no copy can be had.
bool keep_held(const std::string& key, int fd, const struct stat& st);
bool is_held(const std::string& key);
// Whether `name` in the directory open as `dir_fd` is still the held file.
bool held_still_named(const std::string& key, int dir_fd,
                      const std::string& name);
// The held file's own descriptor (for a flush or a change of mode), or -1.
int held_fd(const std::string& key);
// Lets the file go (its lock with it).
void release_held(const std::string& key);
void release_all_held();

}  // namespace w16
