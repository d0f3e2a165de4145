// profile_store.cpp: host file I/O for the profile services.
#include "platform/kernel/profile_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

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

bool same_file(const std::string& path, const struct stat& st) {
  struct stat now;
  return lstat(path.c_str(), &now) == 0 && now.st_dev == st.st_dev &&
         now.st_ino == st.st_ino;
}

// The new files that saves of `base` write beside it are named
// ".BASE.new-PID-N" and held under an flock while they are written. One
// that nobody holds is left over from a save that was killed: it goes. A
// save that finds its own new file gone (taken for a leftover in the
// moment before its lock) makes another.
void remove_leftovers(const std::string& dir, const std::string& base) {
  const std::string prefix = "." + base + ".new-";
  DIR* listing = opendir(dir.c_str());
  if (!listing) return;
  while (dirent* entry = readdir(listing)) {
    if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) != 0) {
      continue;
    }
    const std::string path = dir + "/" + entry->d_name;
    int fd = open(path.c_str(),
                  O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) continue;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        flock(fd, LOCK_EX | LOCK_NB) == 0 && same_file(path, st)) {
      unlink(path.c_str());
    }
    close(fd);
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
  remove_leftovers(dir, base);
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = dir + "/." + base + ".new-" + std::to_string(getpid()) + "-" +
           std::to_string(temp_counter++);
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
              exists ? 0600 : 0666);
    if (fd < 0 && errno != EEXIST) break;
    struct stat st;
    if (fd >= 0 && (flock(fd, LOCK_EX) != 0 || fstat(fd, &st) != 0 ||
                    !same_file(temp, st))) {
      close(fd);  // taken for a leftover before it was locked
      fd = -1;
      errno = EEXIST;
    }
  }
  if (fd < 0) {
    *error = reason(temp, errno);
    return false;
  }

  auto fail = [&](int err) {
    *error = reason(target, err);
    close(fd);
    unlink(temp.c_str());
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
  if (fsync(fd) != 0) return fail(errno);
  // Renamed while still locked, so that no other save takes it for a
  // leftover; its bytes are on the disk already.
  if (rename(temp.c_str(), target.c_str()) != 0) return fail(errno);
  close(fd);
  int dir_fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    fsync(dir_fd);
    close(dir_fd);
  }
  return true;
}

bool make_directories(const std::string& path, std::string* error) {
  if (path.empty()) return true;
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return true;
    *error = reason(path, ENOTDIR);
    return false;
  }
  std::string parent = parent_of(path);
  if (parent != path && !make_directories(parent, error)) return false;
  if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
    *error = reason(path, errno);
    return false;
  }
  return true;
}

}  // namespace w16::profile
