// archive_kinds.h: the kinds of archive whose members the catalog lists.
// Every kind is one row of archive_kinds: its extension, its reader, its
// notice, and where the drive selection and progress dialogs show it. The
// caller says which kinds are on, where the block goes and who owns the
// notices; the counting and showing are the caller's.
#pragma once

#include <cstdint>

#include "catalog/archive_source.h"
#include "platform/win16.h"

// The rows of archive_kinds, in the order that files are offered to them.
enum ArchiveKindId : int { ZIP_ARCHIVES, ARC_ARCHIVES, ARCHIVE_KINDS };

struct ArchiveKind {
  const char* extension;  // bytes 9-11 of a file's name record
  // Fills member_names from slot 0; false: the archive is passed over.
  bool (*scan)(ArchiveSource& source);
  const std::uint32_t* member_count;  // what `scan` left in member_names
  // Whether the members read before a fault still count as processed.
  bool faulty_members_count;
  const char* bypass_format;  // the notice of a passed-over file; %s its name
  int option_box;             // the check box of the drive selection dialog
  int name_field;             // progress dialog: the file last listed
  int count_field;            // progress dialog: files handed to the reader
};
extern const ArchiveKind archive_kinds[ARCHIVE_KINDS];

// The kind whose extension the name record `record` (13 bytes) has and
// whose listing `options` (0 or 1 per kind) turns on, or -1.
int archive_kind_of(const char* record, const std::uint16_t* options);

struct MemberListing {
  bool listed;            // false: passed over, no block to write
  std::uint32_t members;  // members counted as processed
};
// Reads the members of the file `name` of the current directory into
// member_names. A file that cannot be opened is passed over silently; one
// that the reader rejects is passed over with the kind's notice, owned by
// `owner`.
MemberListing read_archive_members(const ArchiveKind& kind, const char* name,
                                   HWND owner);
