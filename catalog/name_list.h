// name_list.h: writing sorted name lists, and the block of an archive's
// members, to the catalog.
#pragma once

#include <cstdint>

#include "catalog/name_record.h"
#include "platform/dos.h"

// Sorts the records as byte strings and writes one name line per record to
// `stream`, after the case rule. Returns false at the first line that could
// not be written: the catalog cannot be trusted once a name line is lost.
bool write_name_list(dos::FILE* stream, name_record* list, std::uint32_t count);

// Writes to `stream` the archive block of `archive_name` (the file's bare
// name): the opening line "(AorZ)" with its display form, the first `count`
// records of member_names sorted as write_name_list does, the closing line
// "(EndAorZ)". Returns false, writing nothing more, when a name line could
// not be written.
bool write_archive_block(dos::FILE* stream, const char* archive_name,
                         std::uint32_t count);
