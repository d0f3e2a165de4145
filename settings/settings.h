// settings.h: the choices of the user (build_options) and the settings file
// "DAVUZOZO.INI" that remembers them.
#pragma once

#include <cstdint>

struct BuildOptions {
  // Index 0 = C: .. 23 = Z:; 0 not chosen, 1 chosen, 2 drive does not exist.
  std::uint16_t drive_flags[24];
  std::uint16_t catalog_zips;  // 0 or 1
  std::uint16_t catalog_arcs;  // 0 or 1
  // The number of logical drives; drive number n (1 = A:) exists when
  // n <= drive_count.
  std::uint16_t drive_count;
  // The catalog file and its temporary catalog. An empty text means the
  // settings named a directory too long for a path: opening fails.
  char catalog_path[100];
  char temp_catalog_path[100];
};
extern BuildOptions build_options;

inline constexpr const char* SETTINGS_FILE = "DAVUZOZO.INI";

// Fills catalog_path, temp_catalog_path, drive_flags, catalog_zips and
// catalog_arcs from the settings file. Needs drive_count.
void read_settings();
// Sets the 24 drive flags from a drive list text such as "C,D,F".
void parse_drive_list(const char* text);
// Writes "Dozips", "Doarcs" and "Xwsearch" from build_options.
void write_settings();
