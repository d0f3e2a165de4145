// archives.h: listing the members of .ZIP and .ARC files in the catalog.
#pragma once

#include <cstdint>

#include "platform/dos.h"
#include "platform/win16.h"

// Shared by both readers: the tail of a ZIP file, then the 2048-byte window
// of its central directory; the headers of an ARC file.
extern std::uint8_t archive_buffer[3072];
extern std::uint32_t zip_member_count;
extern std::uint32_t arc_member_count;

// The ZIP step of on_file: with catalog_zips on and a record extension of
// "ZIP", counts, reads and writes the archive block.
void list_zip_members(find_record* entry);
// Puts one record per central directory entry into member_names. Returns 0,
// or -1 when the archive is passed over.
INT16 read_zip_members(const char* name, std::uint32_t size);
// Position of the last occurrence of `pattern` (its strlen bytes) wholly
// within data[0..count), or -1.
int search_backward(const std::uint8_t* data, int count, const char* pattern);

// The ARC step of on_file, as the ZIP step with "ARC" and catalog_arcs.
void list_arc_members(find_record* entry);
// Follows the chain of member headers. Returns 0, or -1 when passed over.
INT16 read_arc_members(const char* name);

// Writes the archive block for `archive_name` (the file's bare name): the
// opening line "(AorZ)" with its display form, the first `count` records of
// member_names sorted as write_name_list does, the closing line "(EndAorZ)".
void write_archive_block(const char* archive_name, std::uint32_t count);
