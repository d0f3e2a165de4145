// run_options.h: what a build run is told (build_options): the drives to
// walk, the archive kinds to list and where the catalog goes. The drive
// selection dialog fills it from the settings and the user's choices.
#pragma once

#include <cstdint>

#include "catalog/archives.h"

struct BuildOptions {
  // Index 0 = C: .. 23 = Z:; 0 not chosen, 1 chosen, 2 drive does not exist.
  std::uint16_t drive_flags[24];
  // Per row of archive_kinds, 0 or 1: list the members of its files.
  std::uint16_t catalog_archives[ARCHIVE_KINDS];
  // The number of logical drives; drive number n (1 = A:) exists when
  // n <= drive_count.
  std::uint16_t drive_count;
  // The catalog file and its temporary catalog. An empty text means the
  // settings named a directory too long for a path: opening fails.
  char catalog_path[100];
  char temp_catalog_path[100];
};
extern BuildOptions build_options;
