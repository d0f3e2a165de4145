// listing.cpp: reading a host directory once (getdents64 and one fstatat per
// listed entry, relative to the directory's descriptor) and the cache that
// lets both passes of a walk share that reading.
#include "platform/dos/listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <deque>

#include "platform/dos.h"
#include "platform/dos/alias.h"

namespace w16::dosfs {
namespace {

// The few most recent directories. A walk needs one (the directory whose
// two passes run back to back); a few more spare re-reads when the program
// looks up names in a parent it just left.
constexpr std::size_t kCachedListings = 8;
std::deque<std::shared_ptr<const Listing>> cache;

struct Raw {
  std::string host;
  std::uint8_t attrib;
  std::uint32_t size;
  std::int64_t mtime;
};

// Decides whether an entry is listed and with what. Returns false for what
// is never listed: other file systems, devices, FIFOs, sockets and links to
// anything but a regular file (also dangling links and loops).
bool describe(int dir_fd, const char* name, unsigned char type, dev_t drive_dev,
              Raw* raw) {
  if (type == DT_FIFO || type == DT_CHR || type == DT_BLK || type == DT_SOCK) {
    return false;
  }
  struct stat st;
  ++dos_stats().entry_stats;
  // A link is followed (a link to a regular file shows the file); anything
  // else is looked at itself.
  int flags = type == DT_LNK ? 0 : AT_SYMLINK_NOFOLLOW;
  if (fstatat(dir_fd, name, &st, flags) != 0) return false;
  if (S_ISLNK(st.st_mode)) {  // DT_UNKNOWN: look again through the link
    ++dos_stats().entry_stats;
    if (fstatat(dir_fd, name, &st, 0) != 0 || !S_ISREG(st.st_mode)) {
      return false;
    }
  } else if (type == DT_LNK && !S_ISREG(st.st_mode)) {
    return false;
  }
  std::uint8_t attrib = 0;
  if (S_ISDIR(st.st_mode)) {
    if (st.st_dev != drive_dev) return false;  // a mount point
    attrib = dos::FA_DIREC;
    raw->size = 0;
  } else if (S_ISREG(st.st_mode)) {
    attrib = dos::FA_ARCH;
    raw->size =
        st.st_size > 0xFFFFFFFFll ? 0xFFFFFFFFu : std::uint32_t(st.st_size);
  } else {
    return false;
  }
  if (name[0] == '.') attrib |= dos::FA_HIDDEN;
  if ((st.st_mode & S_IWUSR) == 0) attrib |= dos::FA_RDONLY;
  raw->host = name;
  raw->attrib = attrib;
  raw->mtime = st.st_mtim.tv_sec;
  return true;
}

std::shared_ptr<const Listing> read_listing(const std::string& host_path,
                                            dev_t drive_dev,
                                            const struct stat& dir_st,
                                            bool trusted) {
  int fd = ::open(host_path.c_str(),
                  O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  ++dos_stats().listings_read;
  auto listing = std::make_shared<Listing>();
  listing->host_path = host_path;
  listing->dir_mtime = dir_st.st_mtim.tv_sec;
  listing->dev = dir_st.st_dev;
  listing->ino = dir_st.st_ino;
  listing->stamp_sec = dir_st.st_mtim.tv_sec;
  listing->stamp_nsec = dir_st.st_mtim.tv_nsec;
  listing->trusted = trusted;

  std::vector<Raw> raws;
  alignas(8) static char buffer[64 * 1024];
  for (;;) {
    ssize_t got = getdents64(fd, buffer, sizeof buffer);
    if (got < 0) {
      int saved = errno;
      ::close(fd);
      errno = saved;
      return nullptr;
    }
    if (got == 0) break;
    for (ssize_t at = 0; at < got;) {
      auto* d = reinterpret_cast<struct dirent64*>(buffer + at);
      at += d->d_reclen;
      const char* name = d->d_name;
      if (name[0] == '.' &&
          (name[1] == 0 || (name[1] == '.' && name[2] == 0))) {
        continue;
      }
      Raw raw;
      if (describe(fd, name, d->d_type, drive_dev, &raw)) {
        raws.push_back(std::move(raw));
      }
    }
  }
  ::close(fd);

  std::sort(raws.begin(), raws.end(),
            [](const Raw& a, const Raw& b) { return a.host < b.host; });
  std::vector<std::string_view> names;
  names.reserve(raws.size());
  for (const Raw& r : raws) names.push_back(r.host);
  std::vector<std::string> aliases = make_aliases(names);
  listing->entries.reserve(raws.size());
  for (std::size_t i = 0; i < raws.size(); ++i) {
    if (aliases[i].empty()) continue;
    Entry e;
    e.host = std::move(raws[i].host);
    std::memset(e.alias, 0, sizeof e.alias);
    std::memcpy(e.alias, aliases[i].data(), aliases[i].size());
    to_field_form(aliases[i], e.field);
    e.attrib = raws[i].attrib;
    e.size = raws[i].size;
    e.mtime = raws[i].mtime;
    listing->entries.push_back(std::move(e));
  }
  listing->by_alias.resize(listing->entries.size());
  for (std::uint32_t i = 0; i < listing->by_alias.size(); ++i) {
    listing->by_alias[i] = i;
  }
  const auto& entries = listing->entries;
  std::sort(listing->by_alias.begin(), listing->by_alias.end(),
            [&](std::uint32_t a, std::uint32_t b) {
              return std::strcmp(entries[a].alias, entries[b].alias) < 0;
            });
  return listing;
}

}  // namespace

DosStats& dos_stats() {
  static DosStats stats;
  return stats;
}

const Entry* Listing::find(std::string_view name) const {
  if (name.empty() || name.size() > 12) return nullptr;
  char key[13] = {};
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    key[i] = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
  }
  auto it = std::lower_bound(by_alias.begin(), by_alias.end(), key,
                             [&](std::uint32_t idx, const char* k) {
                               return std::strcmp(entries[idx].alias, k) < 0;
                             });
  if (it == by_alias.end() || std::strcmp(entries[*it].alias, key) != 0) {
    return nullptr;
  }
  return &entries[*it];
}

std::shared_ptr<const Listing> get_listing(const std::string& host_path,
                                           dev_t drive_dev) {
  // The clock is read before the directory's stamp: a change after this
  // moment gets a later stamp, so a listing whose directory was stamped
  // before it can be trusted to stay current while the stamp stays.
  struct timespec before;
  clock_gettime(CLOCK_REALTIME_COARSE, &before);
  struct stat st;
  ++dos_stats().dir_checks;
  if (::stat(host_path.c_str(), &st) != 0) return nullptr;
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return nullptr;
  }
  for (auto it = cache.begin(); it != cache.end(); ++it) {
    const Listing& l = **it;
    if (l.host_path != host_path) continue;
    if (l.trusted && l.dev == st.st_dev && l.ino == st.st_ino &&
        l.stamp_sec == st.st_mtim.tv_sec &&
        l.stamp_nsec == st.st_mtim.tv_nsec) {
      auto hit = *it;
      cache.erase(it);
      cache.push_front(hit);
      return hit;
    }
    cache.erase(it);
    break;
  }
  // Stamps come from the coarse clock; a margin of a few ticks keeps a
  // directory changed in the same tick as the reading from being trusted.
  constexpr long kMarginNs = 20'000'000;
  std::int64_t stamp_ns =
      st.st_mtim.tv_sec * 1'000'000'000ll + st.st_mtim.tv_nsec;
  std::int64_t before_ns = before.tv_sec * 1'000'000'000ll + before.tv_nsec;
  bool trusted = stamp_ns + kMarginNs < before_ns;
  auto listing = read_listing(host_path, drive_dev, st, trusted);
  if (!listing) return nullptr;
  cache.push_front(listing);
  if (cache.size() > kCachedListings) cache.pop_back();
  return listing;
}

void forget_listing(const std::string& host_path) {
  for (auto it = cache.begin(); it != cache.end(); ++it) {
    if ((*it)->host_path == host_path) {
      cache.erase(it);
      return;
    }
  }
}

void forget_all_listings() { cache.clear(); }

void to_dos_time(std::int64_t seconds, std::uint16_t* time,
                 std::uint16_t* date) {
  time_t t = static_cast<time_t>(seconds);
  struct tm tm;
  if (localtime_r(&t, &tm) == nullptr || tm.tm_year < 80) {
    *time = 0;
    *date = (1 << 5) | 1;  // 1980-01-01
    return;
  }
  if (tm.tm_year > 207) {
    *time = (23 << 11) | (59 << 5) | 29;
    *date = (127 << 9) | (12 << 5) | 31;
    return;
  }
  *time =
      std::uint16_t((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  *date = std::uint16_t(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) |
                        tm.tm_mday);
}

}  // namespace w16::dosfs
