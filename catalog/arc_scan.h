// arc_scan.h: the ARC member reader, which follows the chain of member
// headers from the start of the file.
#pragma once

#include <cstdint>

#include "catalog/archive_source.h"

// The members that the latest scan_arc_members recorded.
extern std::uint32_t arc_member_count;

// Fills member_names from slot 0 with one record per member header and sets
// arc_member_count. Returns false when a header lacks its marker, is cut
// short, lies past the end, or the chain of positions wraps; arc_member_count
// then counts the members read before that header.
bool scan_arc_members(ArchiveSource& source);
