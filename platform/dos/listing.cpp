// listing.cpp: reading a host directory once: getdents64, and an fstatat
// relative to the directory's descriptor for each subdirectory, link and
// entry of unknown kind.
#include "platform/dos/listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>

#include "platform/dos.h"
#include "platform/dos/alias.h"
#include "platform/dos/critical_error.h"
#include "platform/host/quiet_thread.h"

namespace w16::dosfs {
namespace {

// The first error that lost an entry of a directory being read.
struct Lost {
  int err = 0;
  std::string entry;
  void note(const char* name, int e) {
    if (err == 0 && loses_entries(e)) {
      err = e;
      entry = name;
    }
  }
};

// Every entry read as one of unknown kind (a test seam; see listing.h).
std::atomic<bool> entry_types_unknown{false};

// Whether a directory with the stamp in `st`, read after the clock showed
// `before`, was read after its last change. Stamps come from the coarse
// clock; a margin of a few ticks keeps a directory changed in the same tick
// as the reading from being trusted.
bool stamped_before(const struct stat& st, const struct timespec& before) {
  constexpr long kMarginNs = 20'000'000;
  std::int64_t stamp_ns =
      st.st_mtim.tv_sec * 1'000'000'000ll + st.st_mtim.tv_nsec;
  std::int64_t before_ns = before.tv_sec * 1'000'000'000ll + before.tv_nsec;
  return stamp_ns + kMarginNs < before_ns;
}

// The stamp of a directory whose stat is `st`, taken after the clock showed
// `before`.
DirStamp stamp_of(const struct stat& st, const struct timespec& before) {
  DirStamp s;
  s.dev = st.st_dev;
  s.ino = st.st_ino;
  s.sec = st.st_mtim.tv_sec;
  s.nsec = std::int32_t(st.st_mtim.tv_nsec);
  s.kib = std::uint16_t(
      std::min<off_t>(std::max<off_t>(st.st_size, 0) / 1024, 0xFFFF));
  s.flags = (st.st_mode & 0555) != 0555 ? kMaybeClosed : 0;
  s.trusted = stamped_before(st, before);
  return s;
}

// What one reading of a directory shares with each entry it describes.
struct Reading {
  int fd = -1;
  dev_t drive_dev = 0;
  struct timespec before = {};  // the clock before the reading began
  Listing* listing = nullptr;
  bool denied = false;  // the directory cannot be searched
  Lost lost;
  DosStats* counts = nullptr;
};

// Decides whether an entry is listed and with what, from its record type
// `type`: a regular file is listed as it is, unread; a subdirectory is
// stat-ed (another file system? closed to others? its stamp, for entering
// it), a link is followed (a link to a regular file shows the file), and an
// entry of unknown kind is looked at itself. Returns false for what is
// never listed: other file systems, devices, FIFOs, sockets and links to
// anything but a regular file (also dangling links and loops).
bool describe(Reading& r, const char* name, unsigned char type, Entry* e) {
  if (entry_types_unknown.load(std::memory_order_relaxed)) type = DT_UNKNOWN;
  const std::uint8_t hidden = name[0] == '.' ? dos::FA_HIDDEN : 0;
  e->dir_info = 0;
  if (type == DT_REG) {
    e->attrib = dos::FA_ARCH | hidden;
    return true;
  }
  if (type != DT_DIR && type != DT_LNK && type != DT_UNKNOWN) return false;
  struct stat st;
  ++r.counts->entry_stats;
  int flags = type == DT_LNK ? 0 : AT_SYMLINK_NOFOLLOW;
  if (fstatat(r.fd, name, &st, flags) != 0) {
    // A directory that may be read but not searched has no usable listing
    // (a link whose target may not be reached is only not listed).
    if (errno == EACCES && type != DT_LNK) r.denied = true;
    r.lost.note(name, errno);
    return false;
  }
  if (S_ISLNK(st.st_mode)) {  // DT_UNKNOWN: look again through the link
    ++r.counts->entry_stats;
    if (fstatat(r.fd, name, &st, 0) != 0) {
      r.lost.note(name, errno);
      return false;
    }
    if (!S_ISREG(st.st_mode)) return false;
  } else if (type == DT_LNK && !S_ISREG(st.st_mode)) {
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    if (st.st_dev != r.drive_dev) return false;  // a mount point
    e->dir_info = std::uint32_t(r.listing->subdirs.size());
    r.listing->subdirs.push_back(stamp_of(st, r.before));
    e->attrib = dos::FA_DIREC | hidden;
    return true;
  }
  if (!S_ISREG(st.st_mode)) return false;
  e->attrib = dos::FA_ARCH | hidden;
  return true;
}

// Whether this process may search the directory open as `fd`, of stamp
// `stamp`. Asked only of a directory whose mode keeps someone out, and only
// when some entry of it was listed unread: a stat of any entry would have
// failed in a directory that cannot be searched.
bool searchable(int fd, const DirStamp& stamp) {
  if ((stamp.flags & kMaybeClosed) == 0) return true;
  return ::faccessat(fd, ".", X_OK, AT_EACCESS) == 0 || errno != EACCES;
}

bool field_less(const Entry& a, const Entry& b) {
  if constexpr (std::endian::native != std::endian::little) {
    return std::memcmp(a.field, b.field, sizeof a.field) < 0;
  }
  // memcmp's unsigned byte order: the first eight bytes as one big-endian
  // number, then the last three.
  std::uint64_t a8, b8;
  std::memcpy(&a8, a.field, 8);
  std::memcpy(&b8, b.field, 8);
  if (a8 != b8) return __builtin_bswap64(a8) < __builtin_bswap64(b8);
  auto tail = [](const char* f) {
    return std::uint32_t(std::uint8_t(f[8])) << 16 |
           std::uint32_t(std::uint8_t(f[9])) << 8 | std::uint8_t(f[10]);
  };
  return tail(a.field) < tail(b.field);
}

// A large directory is sorted in parts on threads of its own: in parts of
// at least this many entries, and only from four times as many.
constexpr std::size_t kPartEntries = 1024;
// The threads that sort one large directory, this one included.
constexpr unsigned kSortThreads = 8;

// Calls `each(record)` for every record of the directory open as `fd`,
// from the `got` bytes already read into `buffer` on to its end. Returns the
// last getdents64 result: 0 at the end, below 0 when a read failed.
template <typename Each>
ssize_t each_record(int fd, char* buffer, std::size_t size, ssize_t got,
                    Each each) {
  for (; got > 0; got = getdents64(fd, buffer, size)) {
    for (ssize_t at = 0; at < got;) {
      auto* d = reinterpret_cast<struct dirent64*>(buffer + at);
      at += d->d_reclen;
      each(d);
    }
  }
  return got;
}

bool is_dot_or_dotdot(const char* name) {
  return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// An empty listing of the directory of stamp `stamp`.
std::shared_ptr<Listing> start_listing(std::string host_path,
                                       const DirStamp& stamp) {
  auto listing = std::make_shared<Listing>();
  listing->host_path = std::move(host_path);
  listing->dev = stamp.dev;
  listing->ino = stamp.ino;
  listing->stamp_sec = stamp.sec;
  listing->stamp_nsec = stamp.nsec;
  listing->trusted = stamp.trusted;
  return listing;
}

// Makes room in `l` for a large directory, so that neither its entries nor
// its names grow (and are copied at twice their size) while it is read. A
// record of a directory takes at least 12 bytes of its size on the usual
// file systems (ext4, xfs), so its size bounds both; the room not used is
// never touched and costs no memory. Where the size says less (or nothing),
// they grow as they must.
void make_room(Listing& l, const DirStamp& stamp) {
  std::size_t bound = std::size_t(stamp.kib) * 1024 + 1024;
  l.entries.reserve(bound / 12);
  l.names.reserve(bound);
}

// Reads the directory record by record (`got` bytes of it already in
// `buffer`) and describes each entry.
ssize_t read_and_describe(Reading& r, char* buffer, std::size_t size,
                          ssize_t got) {
  Listing& l = *r.listing;
  return each_record(r.fd, buffer, size, got, [&](dirent64* d) {
    if (is_dot_or_dotdot(d->d_name)) return;
    Entry e;
    if (describe(r, d->d_name, d->d_type, &e)) {
      e.name_at = std::uint32_t(l.names.size());
      l.names.append(d->d_name, std::strlen(d->d_name) + 1);
      l.entries.push_back(e);
    }
  });
}

// The sorted runs [first, middle) and [middle, last), made into `pieces`
// pairs of runs (appended to `out` as first, middle, last) that merge
// independently into the whole merge: at each step the first half of the
// merged output is found by binary search (the merge path) and what
// belongs to it is rotated to the front.
template <class It, class Less>
void split_merge(It first, It middle, It last, Less less, std::size_t pieces,
                 std::vector<std::array<It, 3>>* out) {
  const std::ptrdiff_t n = last - first, left = middle - first;
  if (pieces <= 1 || n < std::ptrdiff_t(4 * kPartEntries)) {
    out->push_back({first, middle, last});
    return;
  }
  const std::ptrdiff_t half = n / 2;
  // How many of the half come from the left run: the least `a` whose next
  // left element comes after the right run's last one in the half.
  std::ptrdiff_t lo = std::max<std::ptrdiff_t>(0, half - (n - left));
  std::ptrdiff_t hi = std::min(half, left);
  while (lo < hi) {
    const std::ptrdiff_t a = lo + (hi - lo) / 2;
    if (less(middle[half - a - 1], first[a])) {
      hi = a;
    } else {
      lo = a + 1;
    }
  }
  const std::ptrdiff_t a = lo;
  std::rotate(first + a, middle, middle + (half - a));
  split_merge(first, first + a, first + half, less, pieces / 2, out);
  split_merge(first + half, first + half + (left - a), last, less, pieces / 2,
              out);
}

// Sorts [first, last) by `less`, which must order no two elements alike
// (the names of one directory differ, and so do its aliases), so that any
// order it allows is the one order. A large range is sorted in parts on
// threads of its own (`prepare(from, to)` readies each part's elements for
// `less` first), then the parts are merged in pairs, each round's merges
// split into as many pieces as there are parts, all shared.
template <class It, class Less, class Prepare>
void sort_in_parts(It first, It last, Less less, Prepare prepare) {
  constexpr std::size_t kSortParts = 8;
  const std::size_t n = std::size_t(last - first);
  if (n < 4 * kPartEntries) {
    prepare(first, last);
    std::sort(first, last, less);
    return;
  }
  std::size_t bound[kSortParts + 1];
  for (std::size_t k = 0; k <= kSortParts; ++k) bound[k] = n * k / kSortParts;
  run_parts(kSortParts, kSortThreads, [&](std::size_t k) {
    prepare(first + bound[k], first + bound[k + 1]);
    std::sort(first + bound[k], first + bound[k + 1], less);
  });
  std::vector<std::array<It, 3>> merges;
  for (std::size_t width = 1; width < kSortParts; width *= 2) {
    merges.clear();
    for (std::size_t at = 0; at < kSortParts; at += 2 * width) {
      split_merge(first + bound[at], first + bound[at + width],
                  first + bound[at + 2 * width], less, 2 * width, &merges);
    }
    run_parts(merges.size(), kSortThreads, [&](std::size_t m) {
      std::inplace_merge(merges[m][0], merges[m][1], merges[m][2], less);
    });
  }
}

// The first 11 bytes of a name (0 after its end) as the sort's key, in the
// field that its alias takes later.
void put_sort_key(const char* name, char field[11]) {
  std::size_t i = 0;
  for (; i < 11 && name[i] != 0; ++i) field[i] = name[i];
  for (; i < 11; ++i) field[i] = 0;
}

// Sorts the entries in place by host name and gives each its alias
// straight into its field; entries that get none are taken out. Then the
// index in alias order, for lookups.
void sort_and_alias(Listing& l) {
  std::vector<Entry>& read = l.entries;
  const char* base = l.names.data();
  if (read.size() < 4 * kPartEntries) {
    std::sort(read.begin(), read.end(), [base](const Entry& a, const Entry& b) {
      return std::strcmp(base + a.name_at, base + b.name_at) < 0;
    });
  } else {
    // A large directory is sorted by the first 11 bytes of each name, held
    // in the entry (the same unsigned byte order as strcmp's), and by the
    // rest of the names only where those are the same: far fewer visits
    // to names all over the block.
    sort_in_parts(
        read.begin(), read.end(),
        [base](const Entry& a, const Entry& b) {
          if (field_less(a, b)) return true;
          if (field_less(b, a)) return false;
          // A name shorter than the key is its key: two such are the same.
          if (std::memchr(a.field, 0, sizeof a.field) != nullptr) return false;
          return std::strcmp(base + a.name_at + sizeof a.field,
                             base + b.name_at + sizeof b.field) < 0;
        },
        [base](std::vector<Entry>::iterator from,
               std::vector<Entry>::iterator to) {
          for (; from != to; ++from) {
            put_sort_key(base + from->name_at, from->field);
          }
        });
  }
  if (!read.empty()) {
    make_aliases(AliasTargets{read.size(), base, &read[0].name_at,
                              read[0].field, sizeof(Entry)});
  }
  read.erase(std::remove_if(read.begin(), read.end(),
                            [](const Entry& e) { return e.field[0] == 0; }),
             read.end());
  l.by_alias.resize(read.size());
  for (std::uint32_t i = 0; i < l.by_alias.size(); ++i) l.by_alias[i] = i;
  sort_in_parts(
      l.by_alias.begin(), l.by_alias.end(),
      [&](std::uint32_t a, std::uint32_t b) {
        return field_less(read[a], read[b]);
      },
      [](auto, auto) {});
}

// Reads the directory open as `fd` (at its start when `at_start`), of stamp
// `stamp`. Memory: each entry costs its 20 bytes, 4 for the alias order and
// its name, a subdirectory 32 more for its stamp, and while its aliases are
// made 12 bytes more for each short name among them (the table of own
// aliases taken).
std::shared_ptr<const Listing> read_listing(std::string host_path,
                                            dev_t drive_dev,
                                            const DirStamp& stamp, int fd,
                                            bool at_start, DosStats* counts) {
  auto listing = start_listing(std::move(host_path), stamp);
  // A read that fails: a listing that carries the error when it loses
  // entries, else none.
  auto failed = [&]() -> std::shared_ptr<const Listing> {
    if (!loses_entries(errno)) return nullptr;
    listing->error = errno;
    return listing;
  };
  if (!at_start && ::lseek(fd, 0, SEEK_SET) != 0) return failed();
  Reading r;
  r.fd = fd;
  r.drive_dev = drive_dev;
  r.listing = listing.get();
  r.counts = counts;
  clock_gettime(CLOCK_REALTIME_COARSE, &r.before);
  ++counts->listings_read;
  alignas(8) thread_local char buffer[64 * 1024];
  ssize_t got = getdents64(fd, buffer, sizeof buffer);
  if (got < 0) return failed();
  if (got > ssize_t(sizeof buffer / 2)) make_room(*listing, stamp);
  got = read_and_describe(r, buffer, sizeof buffer, got);
  if (got < 0) return failed();
  if (r.lost.err != 0) {
    listing->error = r.lost.err;
    listing->error_entry = std::move(r.lost.entry);
    return listing;
  }
  if (r.denied || (!listing->entries.empty() && !searchable(fd, stamp))) {
    errno = EACCES;
    return nullptr;
  }
  sort_and_alias(*listing);
  return listing;
}

}  // namespace

bool Listing::current(const DirStamp& now) const {
  return trusted && dev == now.dev && ino == now.ino && stamp_sec == now.sec &&
         stamp_nsec == now.nsec;
}

namespace {

// The stamp of `name` in the directory open as `dir_fd` (`flags` as for
// fstatat: AT_EMPTY_PATH with "" for that directory itself). The clock is
// read before the directory's stamp: a change after this moment gets a
// later stamp, so a listing whose directory was stamped before it can be
// trusted to stay current while the stamp stays.
bool stamp_of_entry(int dir_fd, const char* name, int flags, DirStamp* now) {
  struct timespec before;
  clock_gettime(CLOCK_REALTIME_COARSE, &before);
  struct stat st;
  if (::fstatat(dir_fd, name, &st, flags) != 0) return false;
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  *now = stamp_of(st, before);
  return true;
}

}  // namespace

bool stamp_now(int fd, DirStamp* now) {
  return stamp_of_entry(fd, "", AT_EMPTY_PATH, now);
}

bool stamp_at(int dir_fd, const char* name, DirStamp* now) {
  return stamp_of_entry(dir_fd, name, AT_SYMLINK_NOFOLLOW, now);
}

std::shared_ptr<const Listing> read_directory(std::string host_path,
                                              dev_t drive_dev,
                                              const DirStamp& stamp, int fd,
                                              bool at_start, DosStats* counts) {
  return read_listing(std::move(host_path), drive_dev, stamp, fd, at_start,
                      counts);
}

DosStats& dos_stats() {
  static DosStats stats;
  return stats;
}

const Entry* Listing::find(std::string_view name) const {
  Entry key;
  if (name.empty() || name.size() > 12 || name == "." || name == ".." ||
      name.find_first_of("*?") != std::string_view::npos ||
      !to_field_form(name, key.field)) {
    return nullptr;
  }
  auto it = std::lower_bound(by_alias.begin(), by_alias.end(), key,
                             [&](std::uint32_t idx, const Entry& k) {
                               return field_less(entries[idx], k);
                             });
  if (it == by_alias.end() ||
      std::memcmp(entries[*it].field, key.field, sizeof key.field) != 0) {
    return nullptr;
  }
  return &entries[*it];
}

void alias_of(const Entry& e, char out[13]) { from_field_form(e.field, out); }

std::shared_ptr<const Listing> read_directory_at(
    int parent_fd, const char* name, std::string host_path, dev_t drive_dev,
    const DirStamp& known, int* fd, DosStats* counts) {
  // Never through a link: the walk enters a directory only as itself.
  *fd = ::openat(parent_fd, name,
                 O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (*fd < 0) {
    if (!loses_entries(errno)) return nullptr;
    auto failed = std::make_shared<Listing>();
    failed->host_path = std::move(host_path);
    failed->error = errno;
    return failed;
  }
  return read_listing(std::move(host_path), drive_dev, known, *fd, true,
                      counts);
}

void set_entry_types_unknown(bool unknown) {
  entry_types_unknown.store(unknown, std::memory_order_relaxed);
}

}  // namespace w16::dosfs
