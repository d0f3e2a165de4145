// run_options.h: what a build run is told (build_options): the drives to
// walk, the archive kinds to list and where the catalog goes. The drive
// selection dialog fills it from the settings and the user's choices.
#pragma once

#include <cstdint>

#include "catalog/archive_kinds.h"

// The drives that a run may walk: C: to Z:, drive numbers 3 to 26. Index i
// of drive_flags is drive letter drive_letter(i), drive number
// drive_number(i).
inline constexpr int kRunDrives = 24;
constexpr char drive_letter(int index) {
  return static_cast<char>('C' + index);
}
constexpr int drive_number(int index) { return 3 + index; }
// The letter of drive number `number` (1 = A:), and the number of a drive
// letter in either case.
constexpr char letter_of_drive(int number) {
  return drive_letter(number - drive_number(0));
}
constexpr int drive_of_letter(char letter) {
  return drive_number(
      (letter >= 'a' && letter <= 'z' ? letter - 'a' + 'A' : letter) -
      drive_letter(0));
}

struct BuildOptions {
  // Per drive index: 0 not chosen, 1 chosen, 2 drive does not exist.
  std::uint16_t drive_flags[kRunDrives];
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
