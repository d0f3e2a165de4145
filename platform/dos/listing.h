// listing.h: one host directory as the DOS services see it (its listed
// entries with their aliases, attributes and sizes), read once through a
// directory descriptor and shared through a small cache of recent listings.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace w16::dosfs {

struct Entry {
  std::string host;     // the host name
  char alias[13];       // upper-case 8.3 alias, zero-terminated
  char field[11];       // the alias in 11-byte form, for pattern matching
  std::uint8_t attrib;  // FA_* bits
  std::uint32_t size;   // bytes; files of 4 GiB or more show 0xFFFFFFFF
  std::uint16_t wr_time, wr_date;  // DOS packed time of the last write
};

struct Listing {
  std::string host_path;  // absolute host path of the directory
  std::uint16_t dir_time = 0, dir_date = 0;  // for "." and ".."
  std::vector<Entry> entries;           // ascending byte order of host names
  std::vector<std::uint32_t> by_alias;  // entry indexes in alias order
  // Identity and change stamp of the directory when it was read; a cached
  // listing is used again only while the directory still shows them.
  dev_t dev = 0;
  ino_t ino = 0;
  std::int64_t stamp_sec = 0, stamp_nsec = 0;
  bool trusted = false;  // read after the directory's last change stamp

  // The entry whose alias is `name` (any case), or nullptr.
  const Entry* find(std::string_view name) const;
};

// Counters of host work, for tests and benchmarks.
struct DosStats {
  std::uint64_t listings_read = 0;  // directories read with getdents
  std::uint64_t entry_stats = 0;    // stats of entries while listing
  // Listings used that a worker had read ahead (also counted above: their
  // reading and their entries' stats, once each, when taken).
  std::uint64_t listings_taken_ahead = 0;
};
DosStats& dos_stats();

// The listing of the host directory `host_path` on a drive whose file system
// is `drive_dev` (subdirectories of other file systems are left out). Uses
// the cached listing when the directory is unchanged. `dir_fd`, when not -1,
// is an open descriptor of that very directory, read through instead of the
// path; `*fd_at_start` says whether its position is still at the start (it
// is false afterwards). For a `lookup` of a name, a listing that a live
// search holds is taken as it is, unchecked. A listing read for a search
// (not a lookup) has its subdirectories read ahead on worker threads, which
// a later call takes when it passes the cache's check. nullptr (errno set)
// when the directory cannot be read or searched.
std::shared_ptr<const Listing> get_listing(const std::string& host_path,
                                           dev_t drive_dev, int dir_fd = -1,
                                           bool* fd_at_start = nullptr,
                                           bool lookup = false);
// Reads the directory `host_path` (opened by its path, never through a
// link) as get_listing would, without the cache: safe on any thread. Adds
// its host work to `*counts`. nullptr when it cannot be read.
std::shared_ptr<const Listing> read_directory(const std::string& host_path,
                                              dev_t drive_dev,
                                              DosStats* counts);
// Drops the cached listing of `host_path` after a change made through us.
void forget_listing(const std::string& host_path);
// Drops every cached listing.
void forget_all_listings();

// DOS packed time and date of `seconds` in local time, clamped to the range
// the packed form can hold (1980-01-01 to 2107-12-31).
void to_dos_time(std::int64_t seconds, std::uint16_t* time,
                 std::uint16_t* date);

}  // namespace w16::dosfs
