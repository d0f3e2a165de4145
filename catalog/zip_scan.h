// zip_scan.h: the ZIP member reader: the central directory found through
// the end records, one name record per file header.
#pragma once

#include <cstdint>

#include "catalog/archive_source.h"

// The members that the latest scan_zip_members recorded.
extern std::uint32_t zip_member_count;

// Fills member_names from slot 0 with one record per central directory
// header and sets zip_member_count. The directory is the one the end record
// names, or the ZIP64 end record when its locator stands before the end
// record; with data in front of the archive it is found where it ends. The
// list ends at the directory's end, or at the first place before it that
// holds no whole header with its signature. Every byte it takes comes from
// the latest read into archive_buffer, and its reads and records follow the
// headers really there, whatever the end records claim. Returns false when
// the archive cannot be listed (no end record in the tail, no header where
// the directory should start); zip_member_count is then meaningless.
bool scan_zip_members(ArchiveSource& source);

// Position of the last occurrence of `pattern` (its strlen bytes) wholly
// within data[0..count), or -1.
int search_backward(const std::uint8_t* data, int count, const char* pattern);
