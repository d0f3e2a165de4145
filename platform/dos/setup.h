// setup.h: the DOS layer's own set-up calls, for platform/main.cpp and
// tests: the drive map and the streams' end. The program never includes
// this file.
#pragma once

#include <cstdint>
#include <string>

#include "platform/host/write_budget.h"

namespace w16 {

// Forgets every mapping, search and open file; the current drive becomes
// C: (or the lowest mapped drive once one is mapped).
void reset_drives();
// Maps drive letter `letter` ('C'..'Z', either case) to the host directory.
// Returns false and sets *error when the letter or the directory is not good.
bool map_drive(char letter, const std::string& host_directory,
               std::string* error);
// Flushes and closes every open stream (the program's normal end does this).
void close_all_streams();

}  // namespace w16
