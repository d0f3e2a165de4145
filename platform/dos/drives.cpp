// drives.cpp: drive map, current drive and directories, path resolution,
// and the calls getdisk, setdisk, getcwd and chdir.
#include "platform/dos/drives.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/dos.h"
#include "platform/dos/critical_error.h"
#include "platform/dos/read_ahead.h"
#include "platform/host/descriptors.h"
#include "platform/host/printable.h"

namespace w16::dosfs {

namespace {

// A directory of a current path: its descriptor (-1 where given up) and
// its inode once it was listed (0 before), which it must show again when
// it is opened again by name.
struct Held {
  int fd = -1;
  ino_t ino = 0;
};

struct Drive {
  bool mapped = false;
  std::string root;
  dev_t dev = 0;
  std::vector<Component> cwd;
  std::string cwd_key;  // host_path of cwd, kept as cwd changes
  Route cwd_route;      // route_of cwd, likewise
  // The root and the directories of the current path held open (held[i]
  // is the directory i + 1 steps below the root), so that the walk lists,
  // checks and moves one step down or up relative to them, and no path is
  // ever looked up whole. A given-up one is opened again from the nearest
  // one above it that is open.
  int root_fd = -1;
  dev_t root_dev = 0;  // the root's identity once opened (root_ino != 0)
  ino_t root_ino = 0;
  std::vector<Held> held;    // as long as cwd
  bool fd_at_start = false;  // the current one has not been read yet
  // The current directory's stamp in its parent's listing, taken as the
  // walk stepped down into it: read under it while fd_at_start holds.
  bool has_stamp = false;
  DirStamp stamp;
};

constexpr int kDirFlags =
    O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW;

// How many directories of a current path stay open: few when the process
// may open few descriptors.
std::size_t held_cap() {
  static std::size_t cap =
      std::clamp<std::size_t>(descriptor_limit() / 8, 2, 32);
  return cap;
}

void close_fds(Drive& d) {
  for (const Held& h : d.held) {
    if (h.fd >= 0) ::close(h.fd);
  }
  d.held.assign(d.cwd.size(), Held{});
  if (d.root_fd >= 0) ::close(d.root_fd);
  d.root_fd = -1;
  d.fd_at_start = false;
  d.has_stamp = false;
}

// Closes the directories held in d.held from index `from` on.
void drop_from(Drive& d, std::size_t from) {
  for (std::size_t i = from; i < d.held.size(); ++i) {
    close_walk_directory(d.held[i].fd);
  }
  d.held.resize(std::min(from, d.held.size()));
}

// Keeps at most held_cap() of the path open: the deepest stay, and the
// one at index `keep` (one that a caller is about to use).
void trim_held(Drive& d, std::size_t keep = SIZE_MAX) {
  std::size_t open = 0;
  for (std::size_t i = d.held.size(); i-- > 0;) {
    if (d.held[i].fd >= 0 && ++open > held_cap() && i != keep) {
      close_walk_directory(d.held[i].fd);
      d.held[i].fd = -1;
    }
  }
}

bool same_path(const std::vector<Component>& a,
               const std::vector<Component>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = a.size(); i-- > 0;) {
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
    char alias[13];
    alias_of(*e, alias);
    dir->path.push_back(Component{listing->host(*e), alias,
                                  std::uint32_t(e - listing->entries.data()),
                                  listing->subdir(*e).flags});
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

// Makes `path` the drive's current directory (its descriptors are the
// caller's business).
void set_cwd(Drive& d, int drive, std::vector<Component> path) {
  d.cwd = std::move(path);
  d.cwd_key = d.root;
  d.cwd_route.assign(1, std::uint32_t(drive));
  for (const Component& c : d.cwd) {
    if (d.cwd_key.empty() || d.cwd_key.back() != '/') d.cwd_key += '/';
    d.cwd_key += c.host;
    d.cwd_route.push_back(c.index);
  }
}

// The length of the path that `a` and `b` share from the root.
std::size_t common_length(const std::vector<Component>& a,
                          const std::vector<Component>& b) {
  std::size_t n = 0;
  while (n < a.size() && n < b.size() && a[n].host == b[n].host) ++n;
  return n;
}

// Closes one descriptor that a drive holds, but not `keep` and not a
// drive's current directory: the shallowest first. False when there is
// none to give up.
bool give_up_descriptor(int keep) {
  for (Drive& d : drives) {
    for (std::size_t i = 0; i + 1 < d.held.size(); ++i) {
      if (d.held[i].fd >= 0 && d.held[i].fd != keep) {
        ::close(d.held[i].fd);
        d.held[i].fd = -1;
        return true;
      }
    }
  }
  for (Drive& d : drives) {
    if (d.root_fd >= 0 && d.root_fd != keep && !d.held.empty()) {
      ::close(d.root_fd);
      d.root_fd = -1;
      return true;
    }
  }
  return false;
}

// The host path of the directory `level` steps down the current path.
std::string level_path(const Drive& d, std::size_t level) {
  std::string path = d.root;
  for (std::size_t i = 0; i < level; ++i) {
    if (path.empty() || path.back() != '/') path += '/';
    path += d.cwd[i].host;
  }
  return path;
}

// Whether `fd`, just opened by name, is the directory `dev`/`ino` (0: not
// known yet, any directory is). One that is not, or that cannot be opened
// at all, was reached before: that is a critical error, as what the walk
// has not read of it yet would be lost. False when it is not the one.
bool reached_again(const Drive& d, std::size_t level, int fd, dev_t dev,
                   ino_t ino) {
  if (fd < 0) {
    fail_directory_lost(level_path(d, level), errno);
    return false;
  }
  struct stat st;
  if (ino != 0 &&
      (::fstat(fd, &st) != 0 || st.st_dev != dev || st.st_ino != ino)) {
    ::close(fd);
    fail_directory_lost(level_path(d, level), 0);
    return false;
  }
  return true;
}

// Opens the drive's root; -1 when it cannot be (errno set). Its first
// opening notes what it is: later ones must find the same directory.
int open_root(Drive& d) {
  const bool reached = d.root_ino != 0;
  int fd = open_at(AT_FDCWD, d.root.c_str(), kDirFlags & ~O_NOFOLLOW);
  if (reached) {
    return reached_again(d, 0, fd, d.root_dev, d.root_ino) ? fd : -1;
  }
  struct stat st;
  if (fd >= 0 && ::fstat(fd, &st) == 0) {
    d.root_dev = st.st_dev;
    d.root_ino = st.st_ino;
  }
  return fd;
}

// The descriptor of the directory `level` steps down the current path
// (0: the root), opened again from the nearest open one above it if it
// was given up; -1 when that fails (a critical error for one reached
// before).
int level_fd(Drive& d, std::size_t level) {
  if (d.root_fd < 0) {
    d.root_fd = open_root(d);
    if (d.root_fd < 0) return -1;
  }
  std::size_t from = level;
  while (from > 0 && d.held[from - 1].fd < 0) --from;
  int fd = from == 0 ? d.root_fd : d.held[from - 1].fd;
  for (std::size_t i = from; i < level; ++i) {
    fd = open_at(fd, d.cwd[i].host.c_str(), kDirFlags);
    if (!reached_again(d, i + 1, fd, d.dev, d.held[i].ino)) return -1;
    d.held[i].fd = fd;
    if (i + 1 == d.cwd.size()) d.fd_at_start = true;
  }
  trim_held(d, level - 1);
  return fd;
}

// Opens the subdirectory `c` of the directory open as `parent`: it must be
// one that this process may read and search.
int enter(int parent, const Component& c) {
  if ((c.flags & kMaybeClosed) != 0 &&
      ::faccessat(parent, c.host.c_str(), R_OK | X_OK, AT_EACCESS) != 0) {
    return -1;
  }
  return open_at(parent, c.host.c_str(), kDirFlags);
}

}  // namespace

DirFd::~DirFd() {
  if (owned_ && fd_ >= 0) ::close(fd_);
}

bool DirFd::own() {
  if (fd_ < 0 || owned_) return fd_ >= 0;
  int copy = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  while (copy < 0 && (errno == EMFILE || errno == ENFILE) &&
         give_up_descriptor(fd_)) {
    copy = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  }
  if (copy < 0) return false;
  fd_ = copy;
  owned_ = true;
  return true;
}

int open_at(int at, const char* name, int flags, mode_t mode) {
  bool shed = false;
  for (;;) {
    int fd = ::openat(at, name, flags, mode);
    if (fd >= 0 || (errno != EMFILE && errno != ENFILE)) return fd;
    int saved = errno;
    // The drives' own first, then, once, those the reading ahead holds.
    if (!give_up_descriptor(at) &&
        (shed || !(shed = true, shed_read_ahead_descriptors()))) {
      errno = saved;
      return -1;
    }
  }
}

DirFd open_dir(const DirRef& dir) {
  if (!mapped(dir.drive)) {
    errno = ENOENT;
    return DirFd();
  }
  Drive& d = drives[dir.drive];
  std::size_t common = common_length(dir.path, d.cwd);
  int fd = level_fd(d, common);
  if (fd < 0 || common == dir.path.size()) return DirFd(fd, false);
  for (std::size_t i = common; i < dir.path.size(); ++i) {
    int next = open_at(fd, dir.path[i].host.c_str(), kDirFlags);
    if (i > common) ::close(fd);
    if (next < 0) return DirFd();
    fd = next;
  }
  return DirFd(fd, true);
}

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

Route route_of(const DirRef& dir) {
  Route r;
  r.reserve(dir.path.size() + 1);
  r.push_back(std::uint32_t(dir.drive));
  for (const Component& c : dir.path) r.push_back(c.index);
  return r;
}

bool cwd_is_root(int drive) {
  return !mapped(drive) || drives[drive].cwd.empty();
}

std::shared_ptr<const Listing> cwd_listing(int drive, bool lookup) {
  if (!mapped(drive)) return nullptr;
  Drive& d = drives[drive];
  if (lookup) {
    if (auto live = live_listing(d.cwd_key)) return live;
  }
  int fd = level_fd(d, d.cwd.size());
  std::shared_ptr<const Listing> listing;
  if (fd >= 0) {
    listing =
        get_listing(d.cwd_key, d.dev, fd, &d.fd_at_start, lookup, d.cwd_route,
                    d.fd_at_start && d.has_stamp ? &d.stamp : nullptr);
    if (!d.fd_at_start) d.has_stamp = false;  // read: the stamp is used up
  }
  if (!listing) {
    // A root that cannot be listed for a search would make the drive's
    // catalog its root line alone.
    if (!lookup && d.cwd.empty()) {
      fail_directory_lost(d.root, errno != 0 ? errno : EIO);
    } else if (fd < 0) {
      fail_if_entries_lost(d.cwd_key, "", errno);
    }
    return nullptr;
  }
  // What the directory is, for opening it again by name once given up.
  if (!lookup && !d.cwd.empty()) d.held.back().ino = listing->ino;
  return listing;
}

std::shared_ptr<const Listing> listing_of(const DirRef& dir, bool lookup) {
  if (!mapped(dir.drive)) return nullptr;
  Drive& d = drives[dir.drive];
  if (same_path(dir.path, d.cwd)) return cwd_listing(dir.drive, lookup);
  std::string path = host_path(dir);
  if (lookup) {
    if (auto live = live_listing(path)) return live;
  }
  DirFd fd = open_dir(dir);
  if (!fd) return nullptr;
  bool at_start = fd.owned();
  return get_listing(path, d.dev, fd.get(), &at_start, lookup, route_of(dir));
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

namespace {

// One step up from the current directory of `d` (the current drive).
int step_up(Drive& d) {
  if (d.cwd.empty()) return -1;
  drop_from(d, d.cwd.size() - 1);
  d.cwd.pop_back();
  d.cwd_route.pop_back();
  d.cwd_key.resize(d.cwd.empty() ? d.root.size() : d.cwd_key.rfind('/'));
  d.fd_at_start = false;
  d.has_stamp = false;
  return 0;
}

// One step down from the current directory of `d` (the current drive) into
// its subdirectory `name`.
int step_down(Drive& d, const char* name) {
  auto listing = cwd_listing(current_drive, true);
  const Entry* e = listing ? listing->find(name) : nullptr;
  if (e == nullptr || (e->attrib & dos::FA_DIREC) == 0) return -1;
  int parent = level_fd(d, d.cwd.size());
  if (parent < 0) {
    fail_if_entries_lost(d.cwd_key, "", errno);
    return -1;
  }
  char alias[13];
  alias_of(*e, alias);
  const DirStamp& stamp = listing->subdir(*e);
  Component c{listing->host(*e), alias,
              std::uint32_t(e - listing->entries.data()), stamp.flags};
  // Through the descriptor its worker kept, when there is one (one that
  // may be closed to this process is checked the long way).
  d.cwd_route.push_back(c.index);
  int fd = take_entered_read_ahead(
      d.cwd_route, (c.flags & kMaybeClosed) != 0 ? -1 : parent, c.host.c_str());
  d.cwd_route.pop_back();
  const bool handed = fd >= 0;
  if (!handed) fd = enter(parent, c);
  if (fd < 0) {
    // A subdirectory that cannot be entered for want of the right is
    // passed over; one lost to an error would leave a hole in the walk.
    fail_if_entries_lost(d.cwd_key, c.host, errno);
    return -1;
  }
  d.held.push_back(Held{fd});
  if (d.cwd_key.empty() || d.cwd_key.back() != '/') d.cwd_key += '/';
  d.cwd_key += c.host;
  d.cwd_route.push_back(c.index);
  d.cwd.push_back(std::move(c));
  d.fd_at_start = !handed;  // the worker read it to its end
  d.stamp = stamp;
  d.has_stamp = true;
  trim_held(d);
  return 0;
}

// Any other change of a drive's current directory: a path resolved whole.
int change_dir(const char* path) {
  DirRef dir;
  if (!resolve_dir(path, &dir)) return -1;
  Drive& d = drives[dir.drive];
  if (same_path(dir.path, d.cwd)) return 0;
  std::size_t common = common_length(dir.path, d.cwd);
  if (common == dir.path.size()) {
    // Up: what is left is held, or opened again when needed.
    drop_from(d, common);
    set_cwd(d, dir.drive, std::move(dir.path));
    d.fd_at_start = false;
    d.has_stamp = false;
    return 0;
  }
  // Down (or across): every directory newly entered must be one that may
  // be read and searched.
  int parent = level_fd(d, common);
  if (parent < 0) {
    fail_if_entries_lost(d.root, "", errno);
    return -1;
  }
  std::vector<int> opened;
  for (std::size_t i = common; i < dir.path.size(); ++i) {
    int fd = enter(parent, dir.path[i]);
    if (fd < 0) {
      int err = errno;
      for (int o : opened) ::close(o);
      if (loses_entries(err)) {
        DirRef above{dir.drive, {dir.path.begin(), dir.path.begin() + i}};
        fail_if_entries_lost(host_path(above), dir.path[i].host, err);
      }
      return -1;
    }
    opened.push_back(fd);
    parent = fd;
  }
  drop_from(d, common);
  for (int fd : opened) d.held.push_back(Held{fd});
  set_cwd(d, dir.drive, std::move(dir.path));
  d.fd_at_start = true;
  d.has_stamp = false;
  trim_held(d);
  return 0;
}

}  // namespace

}  // namespace w16::dosfs

// ---- Host set-up ------------------------------------------------------------
namespace w16 {

void unmap_all_drives() {
  for (auto& d : dosfs::drives) {
    dosfs::close_fds(d);
    d = dosfs::Drive{};
  }
  dosfs::current_drive = 3;
  dosfs::drive_chosen = false;
}

bool is_drive_letter(char letter) {
  char c = letter;
  if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return c >= 'C' && c <= 'Z';
}

bool map_drive(char letter, const std::string& host_directory,
               std::string* error) {
  char c = letter;
  if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  if (!is_drive_letter(c)) {
    if (error) *error = std::string("bad drive letter '") + letter + "'";
    return false;
  }
  char real[PATH_MAX];
  struct stat st;
  if (host_directory.empty() ||
      ::realpath(host_directory.c_str(), real) == nullptr ||
      ::stat(real, &st) != 0 || !S_ISDIR(st.st_mode)) {
    if (error) {
      *error =
          "not a directory: " + printable(host_directory, kQuotedInput, true);
    }
    return false;
  }
  int n = c - 'A' + 1;
  dosfs::forget_all_listings();
  dosfs::close_fds(dosfs::drives[n]);
  dosfs::drives[n] = dosfs::Drive{};
  dosfs::drives[n].mapped = true;
  dosfs::drives[n].root = real;
  dosfs::drives[n].dev = st.st_dev;
  dosfs::set_cwd(dosfs::drives[n], n, {});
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

// ---- getdisk, setdisk, getcwd, chdir ----------------------------------------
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
  // Built in place; the buffer is left as it was when the path does not
  // fit.
  const auto& cwd = drives[current_drive].cwd;
  std::size_t size = 3;
  for (std::size_t i = 0; i < cwd.size(); ++i) {
    size += (i > 0 ? 1 : 0) + cwd[i].alias.size();
  }
  if (size + 1 > std::size_t(length)) return nullptr;
  char* out = buffer;
  *out++ = char('A' + current_drive - 1);
  *out++ = ':';
  *out++ = '\\';
  for (std::size_t i = 0; i < cwd.size(); ++i) {
    if (i > 0) *out++ = '\\';
    std::memcpy(out, cwd[i].alias.data(), cwd[i].alias.size());
    out += cwd[i].alias.size();
  }
  *out = 0;
  return buffer;
}

int chdir(const char* path) {
  using namespace w16::dosfs;
  if (path == nullptr || *path == 0) return -1;
  if (std::strpbrk(path, "\\/:") == nullptr && std::strcmp(path, ".") != 0) {
    // One step down or up from the current directory: the walk's moves.
    if (!mapped(current_drive)) return -1;
    Drive& d = drives[current_drive];
    return std::strcmp(path, "..") == 0 ? step_up(d) : step_down(d, path);
  }
  return change_dir(path);
}

}  // namespace dos
