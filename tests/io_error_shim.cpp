// io_error_shim.cpp: a library that tests preload into the program
// (LD_PRELOAD) to make the host calls that read a tree fail with EIO, as a
// failing disk does, for one name:
//   IO_ERROR_SHIM_LIST=NAME  reading the entries (getdents64) of a
//                            directory whose last component is NAME
//   IO_ERROR_SHIM_STAT=NAME  looking at an entry named NAME (fstatat)
//   IO_ERROR_SHIM_OPEN=NAME  opening the directory or file NAME (openat)
//   IO_ERROR_SHIM_READ=NAME  reading the file NAME (pread)
//   IO_ERROR_SHIM_READ_ONCE=NAME
//                            one read (read) of the file NAME in the
//                            process, the first or the Nth that
//                            IO_ERROR_SHIM_READ_AT=N gives, and only that
//                            one: an error that passes
//   IO_ERROR_SHIM_ERRNO=N    the error they fail with (EIO when not set)
// and, set to anything, IO_ERROR_SHIM_NFS_FLOCK makes flock behave as on
// NFS, where it stands on record locks: an exclusive lock on a descriptor
// open for reading only fails with EBADF.
// Every thread of the program meets the same failures.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool last_component_is(const char* path, const char* variable) {
  const char* name = std::getenv(variable);
  if (name == nullptr || *name == 0 || path == nullptr) return false;
  const char* slash = std::strrchr(path, '/');
  return std::strcmp(slash ? slash + 1 : path, name) == 0;
}

// The error the calls fail with.
int shim_errno() {
  const char* n = std::getenv("IO_ERROR_SHIM_ERRNO");
  return n != nullptr && *n != 0 ? std::atoi(n) : EIO;
}

// Whether `fd` is open as a file whose last component is the name in
// `variable`.
bool fd_is(int fd, const char* variable) {
  if (std::getenv(variable) == nullptr) return false;
  char link[64], path[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return false;
  path[n] = 0;
  return last_component_is(path, variable);
}

template <typename F>
F next(const char* symbol) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, symbol));
}

}  // namespace

extern "C" {

ssize_t getdents64(int fd, void* buffer, size_t length) noexcept {
  if (fd_is(fd, "IO_ERROR_SHIM_LIST")) {
    errno = shim_errno();
    return -1;
  }
  static auto real = next<ssize_t (*)(int, void*, size_t)>("getdents64");
  return real(fd, buffer, length);
}

int fstatat(int fd, const char* name, struct stat* st, int flags) noexcept {
  if (last_component_is(name, "IO_ERROR_SHIM_STAT")) {
    errno = shim_errno();
    return -1;
  }
  static auto real =
      next<int (*)(int, const char*, struct stat*, int)>("fstatat");
  return real(fd, name, st, flags);
}

int openat(int fd, const char* name, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list args;
    va_start(args, flags);
    mode = va_arg(args, mode_t);
    va_end(args);
  }
  if (last_component_is(name, "IO_ERROR_SHIM_OPEN")) {
    errno = shim_errno();
    return -1;
  }
  static auto real = next<int (*)(int, const char*, int, ...)>("openat");
  return real(fd, name, flags, mode);
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  if (fd_is(fd, "IO_ERROR_SHIM_READ")) {
    errno = shim_errno();
    return -1;
  }
  static auto real = next<ssize_t (*)(int, void*, size_t, off_t)>("pread");
  return real(fd, buffer, count, offset);
}

ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) {
  return pread(fd, buffer, count, offset);
}

int flock(int fd, int operation) noexcept {
  static const bool nfs = std::getenv("IO_ERROR_SHIM_NFS_FLOCK") != nullptr;
  if (nfs && (operation & LOCK_EX) != 0 &&
      (fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) {
    errno = EBADF;
    return -1;
  }
  static auto real = next<int (*)(int, int)>("flock");
  return real(fd, operation);
}

ssize_t read(int fd, void* buffer, size_t count) {
  static const char* at = std::getenv("IO_ERROR_SHIM_READ_AT");
  static std::atomic<long> left{
      std::getenv("IO_ERROR_SHIM_READ_ONCE") == nullptr ? 0
      : at != nullptr                                   ? std::atol(at)
                                                        : 1};
  if (left.load() > 0 && fd_is(fd, "IO_ERROR_SHIM_READ_ONCE") &&
      left.fetch_sub(1) == 1) {
    errno = shim_errno();
    return -1;
  }
  static auto real = next<ssize_t (*)(int, void*, size_t)>("read");
  return real(fd, buffer, count);
}

ssize_t __read_chk(int fd, void* buffer, size_t count, size_t) {
  return read(fd, buffer, count);
}

}  // extern "C"
