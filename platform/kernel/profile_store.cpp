// profile_store.cpp: host file I/O for the profile services.
#include "platform/kernel/profile_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/host/held_file.h"
#include "platform/host/printable.h"
#include "platform/host/write_budget.h"

namespace w16::profile {
namespace {

std::string shown(const std::string& path) {
  return printable(path, kQuotedInput, true);
}

std::string reason(const std::string& path, int err) {
  return shown(path) + ": " + std::strerror(err);
}

std::string parent_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The file that `path` finally names: symbolic links followed, the last one
// possibly dangling (its target is then where a new file is made).
bool final_target(const std::string& path, std::string* target,
                  std::string* error) {
  std::string p = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      *target = p;
      return true;
    }
    // As the kernel follows links (fs.protected_symlinks): in a sticky
    // directory that every user may write, only a link of this user's or
    // of the directory's owner is followed, never one another user planted.
    struct stat dir;
    if (stat(parent_of(p).c_str(), &dir) == 0 && (dir.st_mode & S_ISVTX) &&
        (dir.st_mode & S_IWOTH) && st.st_uid != geteuid() &&
        st.st_uid != dir.st_uid) {
      *error = reason(p, EACCES);
      return false;
    }
    std::string link(st.st_size > 0 ? st.st_size + 1 : 4096, '\0');
    ssize_t n = readlink(p.c_str(), link.data(), link.size());
    if (n < 0) {
      *error = reason(p, errno);
      return false;
    }
    link.resize(n);
    p = !link.empty() && link[0] == '/' ? link : parent_of(p) + "/" + link;
  }
  *error = reason(path, ELOOP);
  return false;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(n);
  }
  return true;
}

std::atomic<unsigned> temp_counter{0};

// A settings file larger than this is not read: no real one comes near it,
// and reading and editing one costs twice its size.
constexpr off_t kLargestProfile = 32 << 20;

// The new files that saves of `base` write beside it are named
// ".BASE.new-PID-N" and held under their lock while they are written
// (host/held_file.h). One that nobody holds is left over from a save that
// was killed: it goes.
void remove_leftovers(int dir_fd, const std::string& base) {
  const std::string prefix = "." + base + ".new-";
  int list_fd = ::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (list_fd < 0) return;
  DIR* listing = fdopendir(list_fd);
  if (!listing) {
    close(list_fd);
    return;
  }
  while (dirent* entry = readdir(listing)) {
    if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0) {
      w16::remove_leftover(dir_fd, entry->d_name);
    }
  }
  closedir(listing);
}

}  // namespace

ReadStatus read_whole_file(const std::string& path, std::string* bytes,
                           std::string* error) {
  bytes->clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return ReadStatus::kMissing;
    *error = reason(path, errno);
    return ReadStatus::kError;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *error = shown(path) + ": not a regular file";
    close(fd);
    return ReadStatus::kError;
  }
  if (st.st_size > kLargestProfile) {
    *error = shown(path) + ": larger than a settings file can be";
    close(fd);
    return ReadStatus::kError;
  }
  bytes->reserve(std::size_t(st.st_size));
  char chunk[8192];
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = reason(path, errno);
      close(fd);
      return ReadStatus::kError;
    }
    if (n == 0) break;
    if (bytes->size() + std::size_t(n) > std::size_t(kLargestProfile)) {
      *error = shown(path) + ": larger than a settings file can be";
      close(fd);
      return ReadStatus::kError;
    }
    bytes->append(chunk, n);
  }
  close(fd);
  return ReadStatus::kOk;
}

bool replace_file_contents(const std::string& path, std::string_view bytes,
                           std::string* error) {
  std::string target;
  if (!final_target(path, &target, error)) return false;

  struct stat old;
  bool exists = stat(target.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) {
    *error = reason(target, errno);
    return false;
  }
  if (exists && !S_ISREG(old.st_mode)) {
    *error = shown(target) + ": not a regular file";
    return false;
  }
  if (exists && !(old.st_mode & S_IWUSR)) {
    *error = shown(target) + ": read-only";
    return false;
  }

  const std::string dir = parent_of(target);
  const std::size_t slash = target.rfind('/');
  const std::string base =
      slash == std::string::npos ? target : target.substr(slash + 1);
  int dir_fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) {
    *error = reason(dir, errno);
    return false;
  }
  remove_leftovers(dir_fd, base);
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = "." + base + ".new-" + std::to_string(getpid()) + "-" +
           std::to_string(temp_counter++);
    struct stat st;
    fd = w16::create_held(dir_fd, temp, exists ? 0600 : 0666, &st);
    // A name that is taken (held, or something of another kind) makes
    // the next one be tried; a directory that takes no new file ends it.
    if (fd >= 0) break;
    const int err = errno;
    struct stat taken;
    if (!(err == EBUSY || err == ELOOP ||
          (err == EACCES &&
           fstatat(dir_fd, temp.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0))) {
      errno = err;
      break;
    }
  }
  if (fd < 0) {
    *error = reason(dir + "/" + temp, errno);
    close(dir_fd);
    return false;
  }

  auto fail = [&](int err) {
    *error = reason(target, err);
    close(fd);
    unlinkat(dir_fd, temp.c_str(), 0);
    close(dir_fd);
    return false;
  };
  if (exists) {
    // Owner first: a change of owner may clear set-id bits that fchmod sets.
    if (old.st_uid != geteuid() || old.st_gid != getegid()) {
      (void)!fchown(fd, old.st_uid, old.st_gid);
    }
    if (fchmod(fd, old.st_mode & 07777) != 0) return fail(errno);
  }
  // The injected write failure of tests covers every file the program
  // writes, this one included.
  if (w16::take_write_budget(bytes.size()) < bytes.size()) return fail(ENOSPC);
  if (!write_all(fd, bytes)) return fail(errno);
  if (w16::install_held(fd, dir_fd, temp, dir_fd, base, true) != 0) {
    return fail(errno);
  }
  close(fd);
  close(dir_fd);
  return true;
}

bool make_directories(const std::string& path, std::string* error,
                      mode_t mode) {
  if (path.empty()) return true;
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return true;
    *error = reason(path, ENOTDIR);
    return false;
  }
  std::string parent = parent_of(path);
  if (parent != path && !make_directories(parent, error)) return false;
  if (mkdir(path.c_str(), mode) != 0 && errno != EEXIST) {
    *error = reason(path, errno);
    return false;
  }
  return true;
}

}  // namespace w16::profile
