// alias.h: the 8.3 names under which host directory entries are shown, and
// the 11-byte form in which names and search patterns are compared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace w16::dosfs {

// True when `name` is 1 to 8 name characters, optionally followed by '.' and
// 1 to 3 more: letters, digits or one of ! # $ % & ' ( ) - @ ^ _ ` { } ~.
// Such a name is its own alias (upper-cased) unless that alias is taken.
bool is_short_name(std::string_view name);

// The aliases of one directory's entries. `sorted_names` are the host names
// of the listed entries in ascending byte order; the result holds the alias
// of each at the same index: first every short name takes its upper-cased
// self where no earlier entry has it, then every other entry gets a numbered
// alias BASE~N.EXT with the smallest free N, in ascending byte order. An
// entry for which no 8.3 alias can be made at all gets "" (it is then not
// listed). Every non-empty alias is unique and a valid upper-case 8.3 name.
std::vector<std::string> make_aliases(
    const std::vector<std::string_view>& sorted_names);
// Where make_aliases finds a directory's entries and puts their aliases:
// `count` records `stride` bytes apart, each holding the offset of its
// zero-terminated host name in `names` (a 32-bit number at `name_at` in the
// first record) and an 11-byte field for its alias (at `field`). The names
// are in ascending byte order.
struct AliasTargets {
  std::size_t count;
  const char* names;
  const std::uint32_t* name_at;
  char* field;
  std::size_t stride;
};
// The same rule in place: each record's field gets its alias in 11-byte
// form (to_field_form), or 0 in its first byte when no 8.3 alias can be
// made. Nothing is kept per entry but the index of its holder in the table
// of the aliases taken; a large directory's own aliases are worked out on
// threads of its own.
void make_aliases(const AliasTargets& targets);

// The 11-byte form of a name or pattern: name padded with spaces to 8, then
// extension padded to 3; '*' fills the rest of its field with '?'; letters
// upper-cased. "." and ".." keep their dots. Returns false for what cannot be
// a name or pattern (too long, more than one dot, a separator, empty).
bool to_field_form(std::string_view name, char out[11]);

// The name of an 11-byte form that to_field_form made of a name (no
// pattern): upper case, its padding dropped, zero-terminated into `out`.
void from_field_form(const char field[11], char out[13]);

// True when the 11-byte `name` matches the 11-byte `pattern` ('?' matches
// any byte, including the padding).
bool field_form_matches(const char pattern[11], const char name[11]);

}  // namespace w16::dosfs
