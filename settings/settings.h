// settings.h: the settings file "DAVUZOZO.INI" that remembers the user's
// choices, read into and written from the run's build_options.
#pragma once

#include "run/run_options.h"

inline constexpr const char* SETTINGS_FILE = "DAVUZOZO.INI";

// Fills catalog_path, temp_catalog_path, drive_flags and catalog_archives
// from the settings file. Needs drive_count.
void read_settings();
// Sets the 24 drive flags from a drive list text such as "C,D,F".
void parse_drive_list(const char* text);
// Writes each archive kind's switch ("Dozips", "Doarcs") and "Xwsearch" from
// build_options.
void write_settings();
