// profile_text.h: the profile (INI) file format on bytes in memory: finding a
// key's value and editing one key while every other byte stays as it was.
//
// The file is lines ended by LF or CR LF (the last may have no end). After
// leading blanks (space, tab; a UTF-8 byte order mark on the first line) a
// line is blank, a comment (';'), a section header ('[' name, up to ']' or
// the line's end), a key line (key '=' value), or any other text. Names match
// without regard to ASCII case and surrounding blanks. A value is the text
// after the first '=' without its leading and trailing blanks and CRs.
// Lines before the first header belong to no section. Where a key appears
// more than once in a section, or a section more than once in the file, the
// first key line of that name in file order is the key.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace w16::profile {

// The value of `key` in `section`, or nullopt when the file has none.
std::optional<std::string> lookup(std::string_view text,
                                  std::string_view section,
                                  std::string_view key);

// Every key line of `section` (all sections of that name), in file order,
// duplicates included: (key as spelt, value).
std::vector<std::pair<std::string, std::string>> section_entries(
    std::string_view text, std::string_view section);

// Whether two names are the same without regard to ASCII case.
bool same_name(std::string_view a, std::string_view b);

// Whether set_value can store these names and value so that lookup finds
// them again: names not empty after trimming; no CR or LF anywhere; no ']' in
// a section name; no '=' in a key, nor a key that starts with '[' or ';'.
bool storable(std::string_view section, std::string_view key,
              std::string_view value);

// The line end that new lines take: that of the first line, CR LF when the
// text has no line end yet.
std::string_view line_end_of(std::string_view text);

// `text` with `key` of `section` set to `value` (which must be storable):
// - an existing key keeps its line, its spelling and the blanks around '=';
//   only its value is replaced;
// - a new key line `key=value` goes right after the last key line of the
//   first section of that name (after the header when it has no key line),
//   so comments and blank lines that close the section stay after it;
// - a new section goes at the end of the file, after a blank line.
// Every other line keeps its bytes and its line end; a last line without an
// end gets one when a line is added after it.
std::string set_value(std::string_view text, std::string_view section,
                      std::string_view key, std::string_view value);

}  // namespace w16::profile
