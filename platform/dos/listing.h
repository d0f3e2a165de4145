// listing.h: one host directory as the DOS services see it (its listed
// entries with their aliases and attributes), read once through a directory
// descriptor (listing_cache.h shares it between searches). An
// entry's kind comes from the directory entry itself; only subdirectories,
// links and entries of unknown kind are looked at (a plain file's inode is
// never read), so no size, time or read-only bit is known of a file.
//
// Threads: the search counts of the listings belong to the program's own
// thread alone (listing_cache.h). Reading a directory is safe on any thread
// (the workers that read ahead do it); a Listing, once read, is never changed but for
// `searches`, so it may be shared between threads as it is.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"

namespace w16::dosfs {

// Flags of a subdirectory (DirStamp::flags).
// A directory whose mode does not let everyone read and search it: whether
// this process may is asked before it is entered.
constexpr std::uint8_t kMaybeClosed = 0x01;

// What a listing saw of one of its subdirectories, by the stat it took of
// it: the directory's identity and change stamp. Entering it, the walk (or
// a worker reading ahead) reads it under this stamp instead of stat-ing it
// again: a change since then gives it a later stamp, which the next check
// of the listing sees, so such a listing is at worst read once more.
struct DirStamp {
  dev_t dev = 0;
  ino_t ino = 0;
  std::int64_t sec = 0;
  std::int32_t nsec = 0;
  std::uint16_t kib = 0;   // its own size in KiB (at most 65535): a hint of
                           // how long it takes to read
  std::uint8_t flags = 0;  // k* flags above
  bool trusted = false;    // stamped before the clock read ahead of the stat
};

// One listed entry: 20 bytes and its host name in the listing's name block.
struct Entry {
  std::uint32_t name_at;  // offset of the zero-terminated host name
  char field[11];         // the alias in 11-byte form (a valid 8.3 name)
  std::uint8_t attrib;    // FA_* bits: FA_DIREC, FA_ARCH, FA_HIDDEN only
  // Directories: the index of the directory's stamp in Listing::subdirs;
  // 0 for files.
  std::uint32_t dir_info;

  bool is_dir() const { return (attrib & dos::FA_DIREC) != 0; }
};
static_assert(sizeof(Entry) == 20);

// A directory's place in a drive's tree: the drive, then the index of each
// directory's entry in its parent's listing, from the root down. Ordered
// as a depth-first walk meets directories.
using Route = std::vector<std::uint32_t>;

struct Listing {
  std::string host_path;  // the directory's host path: the cache's key only
  std::vector<Entry> entries;           // ascending byte order of host names
  std::string names;                    // the host names, each ending in 0
  std::vector<std::uint32_t> by_alias;  // entry indexes in alias order
  std::vector<DirStamp> subdirs;        // of the directory entries
  // Identity and change stamp of the directory when it was read; a cached
  // listing is used again only while the directory still shows them.
  dev_t dev = 0;
  ino_t ino = 0;
  std::int64_t stamp_sec = 0, stamp_nsec = 0;
  bool trusted = false;  // read after the directory's last change stamp
  // An error that lost part of the directory while it was read (a read of
  // its entries, or an entry that could not be looked at, failed with
  // anything but "not there" or "not allowed"): its errno, and the entry's
  // host name ("" for the directory itself). Such a listing is never used:
  // it is carried, from a worker too, to the walk, which reports it.
  int error = 0;
  std::string error_entry;
  // Live searches that hold it (the program's thread alone counts them):
  // while there are any, names are looked up in it unchecked.
  mutable int searches = 0;

  const char* host(const Entry& e) const { return names.data() + e.name_at; }
  // Whether it still shows the directory whose stamp is now `now`: the same
  // one, with the same change stamp, read after that stamp.
  bool current(const DirStamp& now) const;
  // The stamp of a directory entry.
  const DirStamp& subdir(const Entry& e) const { return subdirs[e.dir_info]; }
  // The entry whose alias is `name` (any case), or nullptr.
  const Entry* find(std::string_view name) const;
};

// The alias of an entry, upper case and zero-terminated, from its field.
void alias_of(const Entry& e, char out[13]);

// Counters of host work, for tests and benchmarks.
struct DosStats {
  std::uint64_t listings_read = 0;  // directories read with getdents
  // Stats of entries while listing: subdirectories, links and entries of
  // unknown kind (a link, or an unknown entry that is a link, costs two).
  std::uint64_t entry_stats = 0;
  // Listings used that a worker had read ahead (also counted above: their
  // reading and their entries' stats, once each, when taken).
  std::uint64_t listings_taken_ahead = 0;
};
DosStats& dos_stats();

// Reads the directory `name` of the directory open as `parent_fd` (never
// through a link) as get_listing would, without the cache, under its stamp
// `known` in the parent's listing: safe on any thread. `*fd` gets the directory's own descriptor (the caller closes it;
// -1 when it could not be opened). Adds its host work to `*counts`.
// nullptr when it cannot be read; a listing with its `error` set when an
// error lost part of it.
std::shared_ptr<const Listing> read_directory_at(
    int parent_fd, const char* name, std::string host_path, dev_t drive_dev,
    const DirStamp& known, int* fd, DosStats* counts);
// Reads the directory open as `fd` (at its start when `at_start`) under
// the stamp `stamp` (taken before the reading, by stamp_now or from its
// parent's listing), as read_directory_at does. Safe on any thread.
std::shared_ptr<const Listing> read_directory(std::string host_path,
                                              dev_t drive_dev,
                                              const DirStamp& stamp, int fd,
                                              bool at_start, DosStats* counts);
// The stamp of the directory open as `fd`, or of the directory `name` in
// the directory open as `dir_fd` (never through a link), as it is now; false
// (errno set) when it cannot be had or is no directory.
bool stamp_now(int fd, DirStamp* now);
bool stamp_at(int dir_fd, const char* name, DirStamp* now);

// For tests: from now on every entry is read as if its file system gave no
// kind (DT_UNKNOWN), so each one is stat-ed. Call before any listing is read
// (main.cpp does, from W16_UNKNOWN_TYPES); what is listed stays the same.
void set_entry_types_unknown(bool unknown);

}  // namespace w16::dosfs
