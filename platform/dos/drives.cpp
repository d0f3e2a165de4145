// drives.cpp: drive map, current drive and directories, path resolution,
// and the calls getdisk, setdisk, getcwd and chdir.
#include "platform/dos/drives.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/dos.h"
#include "platform/dos/read_ahead.h"
#include "platform/dos/setup.h"

namespace w16::dosfs {

// Defined with the other open-file tables; forgets searches and handles.
void forget_searches();
void forget_handles();

namespace {

struct Drive {
  bool mapped = false;
  std::string root;
  dev_t dev = 0;
  std::vector<Component> cwd;
  // The current directory and the ones above it held open (fds[i] is the
  // directory i steps below the root, -1 where not open), so that the walk
  // lists, checks and moves one step down or up relative to them instead
  // of by long paths. Empty until needed; at most kHeldFds open.
  std::vector<int> fds;
  bool fd_at_start = false;  // the current one has not been read yet
};

constexpr std::size_t kHeldFds = 32;

void close_fd(Drive& d) {
  for (int fd : d.fds) {
    if (fd >= 0) ::close(fd);
  }
  d.fds.clear();
}

// The current directory's descriptor, or -1.
int current_fd(Drive& d) {
  if (d.fds.size() != d.cwd.size() + 1) {
    close_fd(d);
    return -1;
  }
  return d.fds.back();
}

constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK;

bool same_path(const std::vector<Component>& a,
               const std::vector<Component>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = a.size(); i-- > 0;) {
    if (a[i].host != b[i].host) return false;
  }
  return true;
}

// True when `a` is `b` followed by one more component.
bool one_below(const std::vector<Component>& a,
               const std::vector<Component>& b) {
  if (a.size() != b.size() + 1) return false;
  for (std::size_t i = b.size(); i-- > 0;) {
    if (a[i].host != b[i].host) return false;
  }
  return true;
}

constexpr int kDrives = 26;
Drive drives[kDrives + 1];  // index 1 = A:
int current_drive = 3;
bool drive_chosen = false;  // setdisk has picked the current drive

bool mapped(int drive) {
  return drive >= 1 && drive <= kDrives && drives[drive].mapped;
}

// Splits a path into its drive and the rest. Returns false for a prefix
// that names no mapped drive.
bool split_drive(const char* path, int* drive, const char** rest) {
  *drive = current_drive;
  *rest = path;
  if (path[0] != 0 && path[1] == ':') {
    char c = path[0];
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') return false;
    *drive = c - 'A' + 1;
    *rest = path + 2;
  }
  return mapped(*drive);
}

std::vector<std::string> split_components(const char* rest) {
  std::vector<std::string> parts;
  std::string part;
  for (const char* p = rest;; ++p) {
    if (*p == '\\' || *p == '/' || *p == 0) {
      if (!part.empty()) parts.push_back(part);
      part.clear();
      if (*p == 0) break;
    } else {
      part.push_back(*p);
    }
  }
  return parts;
}

// Walks `parts` from `dir`. Returns false when a step names no directory.
bool descend(DirRef* dir, const std::vector<std::string>& parts,
             std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& p = parts[i];
    if (p == ".") continue;
    if (p == "..") {
      if (dir->path.empty()) return false;
      dir->path.pop_back();
      continue;
    }
    auto listing = listing_of(*dir, true);
    if (!listing) return false;
    const Entry* e = listing->find(p);
    if (e == nullptr || (e->attrib & dos::FA_DIREC) == 0) return false;
    dir->path.push_back(Component{e->host, e->alias});
  }
  return true;
}

bool start_of(const char* path, DirRef* dir, const char** rest) {
  int drive;
  if (!split_drive(path, &drive, rest)) return false;
  dir->drive = drive;
  dir->path.clear();
  if (**rest != '\\' && **rest != '/') dir->path = drives[drive].cwd;
  return true;
}

}  // namespace

const std::string& drive_root(int drive) {
  static const std::string none;
  return mapped(drive) ? drives[drive].root : none;
}

std::string host_path(const DirRef& dir) {
  std::string out = drive_root(dir.drive);
  for (const Component& c : dir.path) {
    if (out.empty() || out.back() != '/') out += '/';
    out += c.host;
  }
  return out;
}

std::shared_ptr<const Listing> listing_of(const DirRef& dir, bool lookup) {
  if (!mapped(dir.drive)) return nullptr;
  Drive& d = drives[dir.drive];
  std::string path = host_path(dir);
  if (same_path(dir.path, d.cwd)) {
    int fd = current_fd(d);
    if (fd < 0) {
      fd = ::open(path.c_str(), kDirFlags);
      if (fd >= 0) {
        // The ones above, where still open, stay held.
        if (d.fds.size() != d.cwd.size() + 1) {
          close_fd(d);
          d.fds.assign(d.cwd.size() + 1, -1);
        }
        d.fds.back() = fd;
        d.fd_at_start = true;
      }
    }
    if (fd >= 0) return get_listing(path, d.dev, fd, &d.fd_at_start, lookup);
  }
  return get_listing(path, d.dev, -1, nullptr, lookup);
}

bool resolve_dir(const char* path, DirRef* out) {
  const char* rest;
  if (path == nullptr || !start_of(path, out, &rest)) return false;
  auto parts = split_components(rest);
  return descend(out, parts, parts.size());
}

bool resolve_parent(const char* path, DirRef* dir, std::string* last) {
  const char* rest;
  if (path == nullptr || !start_of(path, dir, &rest)) return false;
  std::size_t n = std::strlen(rest);
  if (n == 0 || rest[n - 1] == '\\' || rest[n - 1] == '/') return false;
  auto parts = split_components(rest);
  if (parts.empty()) return false;
  *last = parts.back();
  if (*last == "." || *last == "..") return false;
  return descend(dir, parts, parts.size() - 1);
}

}  // namespace w16::dosfs

// ---- Host set-up
// ----------------------------------------------------------------
namespace w16 {

void reset_drives() {
  close_all_streams();
  dosfs::forget_handles();
  dosfs::forget_searches();
  dosfs::forget_all_listings();
  dosfs::stop_read_ahead();
  for (auto& d : dosfs::drives) {
    dosfs::close_fd(d);
    d = dosfs::Drive{};
  }
  dosfs::current_drive = 3;
  dosfs::drive_chosen = false;
}

bool map_drive(char letter, const std::string& host_directory,
               std::string* error) {
  char c = letter;
  if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  if (c < 'C' || c > 'Z') {
    if (error) *error = std::string("bad drive letter '") + letter + "'";
    return false;
  }
  char real[PATH_MAX];
  struct stat st;
  if (host_directory.empty() ||
      ::realpath(host_directory.c_str(), real) == nullptr ||
      ::stat(real, &st) != 0 || !S_ISDIR(st.st_mode)) {
    if (error) *error = "not a directory: " + host_directory;
    return false;
  }
  int n = c - 'A' + 1;
  dosfs::forget_all_listings();
  dosfs::close_fd(dosfs::drives[n]);
  dosfs::drives[n] = dosfs::Drive{};
  dosfs::drives[n].mapped = true;
  dosfs::drives[n].root = real;
  dosfs::drives[n].dev = st.st_dev;
  if (!dosfs::drive_chosen) {
    dosfs::current_drive = 3;
    if (!dosfs::mapped(3)) {
      for (int d = 3; d <= dosfs::kDrives; ++d) {
        if (dosfs::mapped(d)) {
          dosfs::current_drive = d;
          break;
        }
      }
    }
  }
  return true;
}

}  // namespace w16

// ---- getdisk, setdisk, getcwd, chdir
// ---------------------------------------------
namespace dos {

int getdisk() { return w16::dosfs::current_drive; }

int setdisk(int drive) {
  using namespace w16::dosfs;
  if (mapped(drive)) {
    current_drive = drive;
    drive_chosen = true;
  }
  for (int d = kDrives; d >= 1; --d) {
    if (mapped(d)) return d;
  }
  return 0;
}

char* getcwd(char* buffer, int length) {
  using namespace w16::dosfs;
  if (buffer == nullptr || length <= 0) return nullptr;
  std::string path;
  path += char('A' + current_drive - 1);
  path += ":\\";
  const auto& cwd = drives[current_drive].cwd;
  for (std::size_t i = 0; i < cwd.size(); ++i) {
    if (i > 0) path += '\\';
    path += cwd[i].alias;
  }
  if (path.size() + 1 > std::size_t(length)) return nullptr;
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return buffer;
}

int chdir(const char* path) {
  using namespace w16::dosfs;
  if (path == nullptr || *path == 0) return -1;
  DirRef dir;
  if (!resolve_dir(path, &dir)) return -1;
  Drive& d = drives[dir.drive];
  if (same_path(dir.path, d.cwd)) return 0;
  int fd = current_fd(d);
  bool up = dir.path.size() < d.cwd.size();
  for (std::size_t i = 0; up && i < dir.path.size(); ++i) {
    up = dir.path[i].host == d.cwd[i].host;
  }
  if (fd >= 0 && one_below(dir.path, d.cwd)) {
    // A directory entered must be readable; one that cannot be searched
    // shows no listing.
    int sub =
        ::openat(fd, dir.path.back().host.c_str(), kDirFlags | O_NOFOLLOW);
    if (sub < 0) return -1;
    d.fds.push_back(sub);
    if (d.fds.size() > kHeldFds) {
      int& oldest = d.fds[d.fds.size() - kHeldFds - 1];
      if (oldest >= 0) ::close(oldest);
      oldest = -1;
    }
    d.fd_at_start = true;
  } else if (fd >= 0 && up && dir.path.size() + 1 == d.cwd.size()) {
    ::close(fd);
    d.fds.pop_back();
    d.fd_at_start = false;
  } else {
    // Anywhere else: by the path, checking what is newly entered.
    std::string host = host_path(dir);
    int opened = ::open(host.c_str(), kDirFlags);
    if (opened < 0 && !up && !dir.path.empty()) return -1;
    close_fd(d);
    if (opened >= 0) {
      d.fds.assign(dir.path.size() + 1, -1);
      d.fds.back() = opened;
      d.fd_at_start = true;
    }
  }
  d.cwd = std::move(dir.path);
  return 0;
}

}  // namespace dos
