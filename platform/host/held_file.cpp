// held_file.cpp: new files held under their own flock until installed.
#include "platform/host/held_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <map>

namespace w16 {
namespace {

struct Held {
  int fd = -1;
  dev_t dev = 0;
  ino_t ino = 0;
};
std::map<std::string, Held> held;

// Locks `*fd` without waiting. Where the file system's flock stands on
// record locks (NFS), a write lock needs a descriptor open for writing
// (flock fails with EBADF): `*fd` is then opened again that way.
bool lock_now(int dir_fd, const std::string& name, int* fd, OpenAt open_at) {
  if (::flock(*fd, LOCK_EX | LOCK_NB) == 0) return true;
  if (errno != EBADF) return false;
  int w = open_at(dir_fd, name.c_str(),
                  O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0);
  if (w < 0) return false;
  ::close(*fd);
  *fd = w;
  return ::flock(*fd, LOCK_EX | LOCK_NB) == 0;
}

}  // namespace

int plain_openat(int dir_fd, const char* name, int flags, mode_t mode) {
  return ::openat(dir_fd, name, flags, mode);
}

bool still_named(int dir_fd, const std::string& name, const struct stat& st) {
  struct stat now;
  return ::fstatat(dir_fd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
         now.st_dev == st.st_dev && now.st_ino == st.st_ino;
}

int remove_leftover(int dir_fd, const std::string& name, OpenAt open_at) {
  int old =
      open_at(dir_fd, name.c_str(),
              O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0);
  if (old < 0) return errno == ENOENT ? 0 : -1;
  struct stat st;
  int rc = 0;
  if (::fstat(old, &st) != 0) {
    rc = -1;
  } else if (!S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0) {
    errno = EACCES;
    rc = -1;
  } else if (!lock_now(dir_fd, name, &old, open_at)) {
    if (errno == EWOULDBLOCK) errno = EBUSY;
    rc = -1;
  } else if (still_named(dir_fd, name, st) &&
             ::unlinkat(dir_fd, name.c_str(), 0) != 0 && errno != ENOENT) {
    rc = -1;
  }
  int saved = errno;
  ::close(old);
  errno = saved;
  return rc;
}

int create_held(int dir_fd, const std::string& name, mode_t mode,
                struct stat* st, OpenAt open_at) {
  // Each round either ends or removes a leftover (or loses a race to
  // another writer, who then holds the name): a few rounds are plenty.
  for (int round = 0; round < 64; ++round) {
    int fd = open_at(dir_fd, name.c_str(),
                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK |
                         O_CLOEXEC | O_NOCTTY,
                     mode);
    if (fd >= 0) {
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, st) == 0 &&
          still_named(dir_fd, name, *st)) {
        return fd;
      }
      ::close(fd);  // taken for a leftover meanwhile: it is gone
      continue;
    }
    if (errno != EEXIST) return -1;
    if (remove_leftover(dir_fd, name, open_at) != 0) return -1;
  }
  errno = EBUSY;
  return -1;
}

int rename_to_new(int from_dir, const std::string& from, int to_dir,
                  const std::string& to) {
  int rc =
      ::renameat2(from_dir, from.c_str(), to_dir, to.c_str(), RENAME_NOREPLACE);
  if (rc != 0 && errno == EINVAL) {
    struct stat st;
    if (::fstatat(to_dir, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ||
        errno != ENOENT) {
      return -1;
    }
    rc = ::renameat(from_dir, from.c_str(), to_dir, to.c_str());
  }
  return rc;
}

int install_held(int fd, int from_dir, const std::string& from, int to_dir,
                 const std::string& to, bool replace) {
  if (::fsync(fd) != 0) return -1;
  // Renamed while still locked, so that no sweeper takes it for a leftover
  // on the way; its bytes are on the disk already.
  int rc = replace ? ::renameat(from_dir, from.c_str(), to_dir, to.c_str())
                   : rename_to_new(from_dir, from, to_dir, to);
  if (rc != 0) return -1;
  ::fsync(to_dir);
  if (from_dir != to_dir) ::fsync(from_dir);
  return 0;
}

bool keep_held(const std::string& key, int fd, const struct stat& st) {
  release_held(key);
  int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return false;
  held[key] = Held{copy, st.st_dev, st.st_ino};
  return true;
}

bool is_held(const std::string& key) { return held.count(key) != 0; }

bool held_still_named(const std::string& key, int dir_fd,
                      const std::string& name) {
  auto it = held.find(key);
  if (it == held.end()) return false;
  struct stat st {};
  st.st_dev = it->second.dev;
  st.st_ino = it->second.ino;
  return still_named(dir_fd, name, st);
}

int held_fd(const std::string& key) {
  auto it = held.find(key);
  return it == held.end() ? -1 : it->second.fd;
}

void release_held(const std::string& key) {
  auto it = held.find(key);
  if (it == held.end()) return;
  ::close(it->second.fd);
  held.erase(it);
}

void release_all_held() {
  for (auto& [key, h] : held) ::close(h.fd);
  held.clear();
}

}  // namespace w16
