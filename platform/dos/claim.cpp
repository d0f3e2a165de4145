// claim.cpp: new files held under a lock while this process writes them.
//
// The lock is the file's own flock. A file at the name that is locked
// belongs to a live writer; one that is not is left over and may go. A
// checker that takes the lock of a leftover makes sure that the name still
// refers to it before it unlinks it, and a writer that has just made its
// file makes sure, once it holds the lock, that the name still refers to
// its file: a writer whose new file was taken for a leftover in the moment
// between its creation and its lock finds that out and starts again.
#include "platform/dos/claim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <map>

#include "platform/dos/drives.h"

namespace w16::dosfs {
namespace {

struct Claim {
  int fd = -1;
  dev_t dev = 0;
  ino_t ino = 0;
};
std::map<std::string, Claim> claims;

bool named(int dir_fd, const std::string& name, const struct stat& st) {
  struct stat now;
  return ::fstatat(dir_fd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
         now.st_dev == st.st_dev && now.st_ino == st.st_ino;
}

// Locks `fd` without waiting. Where the file system's flock stands on
// record locks (NFS), a write lock needs a descriptor open for writing:
// `*fd` is then opened again that way.
bool lock_now(int dir_fd, const std::string& name, int* fd) {
  if (::flock(*fd, LOCK_EX | LOCK_NB) == 0) return true;
  if (errno != EBADF) return false;
  int w = open_at(dir_fd, name.c_str(),
                  O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (w < 0) return false;
  ::close(*fd);
  *fd = w;
  return ::flock(*fd, LOCK_EX | LOCK_NB) == 0;
}

// The leftover at `name` goes, if nobody holds it. Returns 0 when the name
// may be tried again, -1 (errno set) when it is held or cannot go.
int clear_leftover(int dir_fd, const std::string& name) {
  int old = open_at(dir_fd, name.c_str(),
                    O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (old < 0) return errno == ENOENT ? 0 : -1;
  struct stat st;
  int rc = 0;
  if (::fstat(old, &st) != 0) {
    rc = -1;
  } else if (!S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0) {
    // Not a file of ours to replace: the DOS read-only rule holds for it.
    errno = EACCES;
    rc = -1;
  } else if (!lock_now(dir_fd, name, &old)) {
    if (errno == EWOULDBLOCK) errno = EBUSY;
    rc = -1;
  } else if (named(dir_fd, name, st) &&
             ::unlinkat(dir_fd, name.c_str(), 0) != 0 && errno != ENOENT) {
    rc = -1;
  }
  int saved = errno;
  ::close(old);
  errno = saved;
  return rc;
}

}  // namespace

int create_claimed(int dir_fd, const std::string& name, struct stat* st) {
  // Each round either ends or removes a leftover (or loses a race to
  // another writer, who then holds the name): a few rounds are plenty.
  for (int round = 0; round < 64; ++round) {
    int fd = open_at(dir_fd, name.c_str(),
                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK |
                         O_CLOEXEC | O_NOCTTY,
                     0666);
    if (fd >= 0) {
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, st) == 0 &&
          named(dir_fd, name, *st)) {
        return fd;
      }
      ::close(fd);  // taken for a leftover meanwhile: it is gone
      continue;
    }
    if (errno != EEXIST) return -1;
    if (clear_leftover(dir_fd, name) != 0) return -1;
  }
  errno = EBUSY;
  return -1;
}

bool keep_claim(const std::string& key, int fd, const struct stat& st) {
  release_claim(key);
  int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return false;
  claims[key] = Claim{copy, st.st_dev, st.st_ino};
  return true;
}

bool has_claim(const std::string& key) { return claims.count(key) != 0; }

bool claim_still_named(const std::string& key, int dir_fd,
                       const std::string& name) {
  auto it = claims.find(key);
  if (it == claims.end()) return false;
  struct stat st {};
  st.st_dev = it->second.dev;
  st.st_ino = it->second.ino;
  return named(dir_fd, name, st);
}

int claim_fd(const std::string& key) {
  auto it = claims.find(key);
  return it == claims.end() ? -1 : it->second.fd;
}

void release_claim(const std::string& key) {
  auto it = claims.find(key);
  if (it == claims.end()) return;
  ::close(it->second.fd);
  claims.erase(it);
}

void forget_claims() {
  for (auto& [key, c] : claims) ::close(c.fd);
  claims.clear();
}

}  // namespace w16::dosfs
