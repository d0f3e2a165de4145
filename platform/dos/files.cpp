// files.cpp: binary files (open, lseek, read, close), unlink, rename and
// replace_file.
#include "platform/dos/files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/dos/alias.h"
#include "platform/dos/critical_error.h"
#include "platform/host/held_file.h"

namespace w16::dosfs {
namespace {

// Handles are indexes into this table, offset past the five standard DOS
// handles so that a handle never looks like one of them.
constexpr int kFirstHandle = 5;
// An open file: its descriptor, the position that the next read starts at
// (kept here, so a seek costs no system call and a read is one pread), and
// its size when it was opened (what a seek from the end counts from), and
// its host path, for the report of an error reading it.
struct Handle {
  int fd = -1;
  std::int64_t pos = 0;
  std::int64_t size = 0;
  std::string host_path;
};
std::vector<Handle> handles;

Handle* handle_of(int handle) {
  int i = handle - kFirstHandle;
  if (i < 0 || std::size_t(i) >= handles.size() || handles[i].fd < 0) {
    return nullptr;
  }
  return &handles[i];
}

}  // namespace

bool read_only(const Target& t) {
  if (!t.exists || (t.attrib & dos::FA_DIREC)) return false;
  DirFd dir = open_dir(t.dir);
  struct stat st;
  return dir && ::fstatat(dir.get(), t.name.c_str(), &st, 0) == 0 &&
         (st.st_mode & S_IWUSR) == 0;
}

bool resolve_target(const char* path, Target* out) {
  std::string last;
  if (!resolve_parent(path, &out->dir, &last)) return false;
  auto listing = listing_of(out->dir, true);
  if (!listing) return false;
  out->dir_key = host_path(out->dir);
  if (const Entry* e = listing->find(last)) {
    out->name = listing->host(*e);
    out->exists = true;
    out->attrib = e->attrib;
    return true;
  }
  if (!is_short_name(last)) return false;
  out->name = last;
  out->exists = false;
  out->attrib = 0;
  return true;
}

int open_regular(int dir_fd, const std::string& name, int flags,
                 struct stat* st) {
  int fd = open_at(dir_fd, name.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  if (::fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
    ::close(fd);
    errno = EACCES;
    return -1;
  }
  return fd;
}

void forget_handles() {
  for (const Handle& h : handles) {
    if (h.fd >= 0) ::close(h.fd);
  }
  handles.clear();
}

}  // namespace w16::dosfs

namespace dos {

int open(const char* path, int mode) {
  using namespace w16::dosfs;
  int flags;
  if (mode == OPEN_READ) {
    flags = O_RDONLY;
  } else if (mode == OPEN_WRITE) {
    flags = O_WRONLY;
  } else if (mode == OPEN_READ_WRITE) {
    flags = O_RDWR;
  } else {
    return -1;
  }
  Target t;
  if (!resolve_target(path, &t) || !t.exists || (t.attrib & FA_DIREC)) {
    return -1;
  }
  // A file is read through a link, but never written through one.
  if (flags != O_RDONLY) flags |= O_NOFOLLOW;
  DirFd dir = open_dir(t.dir);
  if (!dir) return -1;
  struct stat st;
  int fd = open_regular(dir.get(), t.name, flags, &st);
  if (fd < 0) {
    // A file that may not be read, or is gone, is passed over; one that a
    // failing disk keeps from being read would be lost without a word.
    if (flags == O_RDONLY && loses_entries(errno)) {
      fail_file_unreadable(claim_key(t), errno);
    }
    return -1;
  }
  // The listing does not know a file's write permission; root would open
  // a read-only file all the same, so the owner's bit decides here.
  if (flags != O_RDONLY && (st.st_mode & S_IWUSR) == 0) {
    ::close(fd);
    return -1;
  }
  Handle opened{fd, 0, std::int64_t(st.st_size), claim_key(t)};
  for (std::size_t i = 0; i < handles.size(); ++i) {
    if (handles[i].fd < 0) {
      handles[i] = std::move(opened);
      return int(i) + kFirstHandle;
    }
  }
  handles.push_back(std::move(opened));
  return int(handles.size() - 1) + kFirstHandle;
}

std::int64_t lseek(int handle, std::int64_t offset, int whence) {
  w16::dosfs::Handle* h = w16::dosfs::handle_of(handle);
  if (h == nullptr) return -1;
  std::int64_t base = whence == SEEK_SET   ? 0
                      : whence == SEEK_CUR ? h->pos
                      : whence == SEEK_END ? h->size
                                           : -1;
  if (base < 0) return -1;
  // As lseek: a position before the start is refused and changes nothing.
  if ((offset < 0 && base + offset < 0) ||
      (offset > 0 && base > INT64_MAX - offset)) {
    return -1;
  }
  h->pos = base + offset;
  return h->pos;
}

int read(int handle, void* buffer, unsigned count) {
  w16::dosfs::Handle* h = w16::dosfs::handle_of(handle);
  if (h == nullptr || (buffer == nullptr && count > 0)) return -1;
  if (count > 0x7FFFFFFFu) count = 0x7FFFFFFFu;
  for (;;) {
    ssize_t got = ::pread(h->fd, buffer, count, off_t(h->pos));
    if (got >= 0) {
      h->pos += got;
      return int(got);
    }
    if (errno != EINTR) {
      // As DOS's read fault: what the file holds cannot be had.
      w16::dosfs::fail_file_unreadable(h->host_path, errno);
      return -1;
    }
  }
}

int close(int handle) {
  w16::dosfs::Handle* h = w16::dosfs::handle_of(handle);
  if (h == nullptr) return -1;
  int rc = ::close(h->fd);
  *h = w16::dosfs::Handle{};
  return rc == 0 ? 0 : -1;
}

int unlink(const char* path) {
  using namespace w16::dosfs;
  Target t;
  if (!resolve_target(path, &t) || !t.exists) return -1;
  // As in DOS, a read-only file is not deleted and a directory is no file.
  if ((t.attrib & FA_DIREC) || read_only(t)) return -1;
  DirFd dir = open_dir(t.dir);
  if (!dir) return -1;
  // A file this process wrote is deleted only while the name is still
  // its file: what another writer has put there since stays.
  const std::string key = claim_key(t);
  if (w16::is_held(key) && !w16::held_still_named(key, dir.get(), t.name)) {
    w16::release_held(key);
    return -1;
  }
  int rc = ::unlinkat(dir.get(), t.name.c_str(), 0);
  w16::release_held(key);
  forget_listing(t.dir_key);
  return rc == 0 ? 0 : -1;
}

int rename(const char* from, const char* to) {
  using namespace w16::dosfs;
  Target a, b;
  if (!resolve_target(from, &a) || !a.exists) return -1;
  if (!resolve_target(to, &b) || b.exists) return -1;
  if (a.dir.drive != b.dir.drive) return -1;
  // The first is a copy of its own: opening the second may not take it.
  DirFd from_dir = open_dir(a.dir);
  if (!from_dir || !from_dir.own()) return -1;
  DirFd to_dir = open_dir(b.dir);
  if (!to_dir) return -1;
  int rc = w16::rename_to_new(from_dir.get(), a.name, to_dir.get(), b.name);
  forget_listing(a.dir_key);
  forget_listing(b.dir_key);
  return rc == 0 ? 0 : -1;
}

int replace_file(const char* from, const char* to) {
  using namespace w16::dosfs;
  Target a, b;
  if (!resolve_target(from, &a) || !a.exists || (a.attrib & FA_DIREC)) {
    return -1;
  }
  if (!resolve_target(to, &b) || a.dir.drive != b.dir.drive) return -1;
  if (b.exists && ((b.attrib & FA_DIREC) || read_only(b))) return -1;
  DirFd from_dir = open_dir(a.dir);
  if (!from_dir || !from_dir.own()) return -1;
  DirFd to_dir = open_dir(b.dir);
  if (!to_dir) return -1;
  // The file installed is the one written, never what a link there names:
  // a file this process wrote is installed only while the name is still
  // its file, and flushed through its own descriptor.
  const std::string key = claim_key(a);
  int fd = -1;
  struct stat st;
  if (w16::is_held(key)) {
    if (!w16::held_still_named(key, from_dir.get(), a.name)) return -1;
  } else {
    fd = open_regular(from_dir.get(), a.name, O_RDONLY | O_NOFOLLOW, &st);
    if (fd < 0) return -1;
  }
  if (b.exists) {
    // Only a regular file, or a link, is replaced; a link goes itself and
    // what it names is left as it is.
    if (::fstatat(to_dir.get(), b.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) !=
            0 ||
        !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) {
      if (fd >= 0) ::close(fd);
      return -1;
    }
  }
  // A file that replaces a regular file takes its permission bits, and its
  // group where the owner may set it, so that what was shared on purpose
  // stays shared; else it keeps its own (a new catalog's 0600). Either
  // failure leaves the file as private as it was made.
  const int written = fd >= 0 ? fd : w16::held_fd(key);
  if (b.exists && S_ISREG(st.st_mode)) {
    struct stat own;
    if (::fstat(written, &own) == 0 && own.st_gid != st.st_gid) {
      (void)!::fchown(written, uid_t(-1), st.st_gid);
    }
    (void)!::fchmod(written, st.st_mode & 0777);
  }
  // One directory is one descriptor, so that it is flushed once.
  const bool one_dir = a.dir_key == b.dir_key;
  int rc = w16::install_held(written, from_dir.get(), a.name,
                             one_dir ? from_dir.get() : to_dir.get(), b.name,
                             b.exists);
  if (fd >= 0) ::close(fd);
  forget_listing(a.dir_key);
  forget_listing(b.dir_key);
  if (rc != 0) return -1;
  w16::release_held(key);
  return 0;
}

}  // namespace dos
