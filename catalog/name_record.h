// name_record.h: the 13-byte padded 8.3 name record, its display form, and
// the sorted writing of name lists to the catalog.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/dos.h"

// Bytes 0-7 name part, 8 '.', 9-11 extension (space filled), 12 zero.
struct name_record {
  char text[13];
};
static_assert(sizeof(name_record) == 13);

// A table of records with room that grows: slot(i) is valid for any i, and
// keeps every earlier record. Nothing is allocated while the room suffices.
class NameTable {
 public:
  explicit NameTable(std::uint32_t room) : slots_(room) {}
  name_record* slot(std::uint32_t i) {
    if (i >= slots_.size())
      slots_.resize(slots_.size() * 2 > i ? slots_.size() * 2 : i + 1);
    return &slots_[i];
  }
  name_record* data() { return slots_.data(); }
  std::uint32_t room() const {
    return static_cast<std::uint32_t>(slots_.size());
  }

 private:
  std::vector<name_record> slots_;
};

// Member names of the one archive being catalogued (room for 500, grows).
extern NameTable member_names;

// Turns a bare file name into a record (first 8 characters up to the first
// '.', then at most 3 after it).
void make_name_record(const char* name, char* record);
// Writes the display form ("Name.Ext", "Readme.") of a record, zero-
// terminated, into `text` (at least 13 bytes).
void format_name(const char* record, char* text);
// The case rule: 'A'-'Z' to lower case, then bytes 0 and 9 to upper case.
void apply_case_rule(char* record);
// Sorts the records as byte strings and writes one name line per record to
// `stream`, after the case rule. Returns false at the first line that could
// not be written: the catalog cannot be trusted once a name line is lost.
bool write_name_list(dos::FILE* stream, name_record* list, std::uint32_t count);
