// recording.h: the walker's two callbacks of a build run, and the names
// gathered for the directory being catalogued.
#pragma once

#include <cstdint>

#include "catalog/name_record.h"
#include "platform/dos.h"
#include "platform/win16.h"

// Names of the current directory's files, in the order met; grows as needed.
extern NameTable dir_names;
extern std::uint32_t dir_name_count;
// Writes the gathered names of the directory last entered, sorted, and
// starts the next directory's names.
void flush_dir_names();

// Code 1: counts and shows the directory, flushes the previous directory's
// names and writes the directory line. Returns 0.
INT16 on_directory(INT16 code, const char* path);
// Handles one pending window message, counts and records the file, offers it
// to the archive steps. Returns -1 when abort_requested is set, else 0.
INT16 on_file(find_record* entry);
