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
// starts the next directory's names. A name line that cannot be written ends
// the program (end_program_on_write_failure).
void flush_dir_names();
// The archive step of on_file: when `entry` is of an archive kind that is
// on, counts it, reads its members and, unless it is passed over, shows it
// and writes its block. A failed name line ends the program.
void list_archive(const find_record* entry, const char* record);

// Code 1: counts and shows the directory, flushes the previous directory's
// names and writes the directory line. Returns 0.
INT16 on_directory(INT16 code, const char* path);
// Handles one pending window message, counts and records the file, offers it
// to the archive steps. Returns -1 when abort_requested is set, else 0.
INT16 on_file(find_record* entry);
