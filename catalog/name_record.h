// name_record.h: the 13-byte padded 8.3 name record, its display form, and
// the sorted writing of name lists to the catalog.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dos.h"

// Bytes 0-7 name part, 8 '.', 9-11 extension (space filled), 12 zero.
struct name_record {
  char text[13];
};
static_assert(sizeof(name_record) == 13);

// A table of records with room that grows: slot(i) is valid for any i, and
// keeps every earlier record. Nothing is allocated while the room suffices;
// it grows by realloc, which moves a large table by remapping its pages
// rather than copying them, so that growing costs no second copy of it.
// Throws std::bad_alloc when the room cannot be had.
class NameTable {
 public:
  explicit NameTable(std::uint32_t room);
  ~NameTable();
  NameTable(const NameTable&) = delete;
  NameTable& operator=(const NameTable&) = delete;
  name_record* slot(std::uint32_t i) {
    if (i >= room_) grow(i);
    return &slots_[i];
  }
  name_record* data() { return slots_; }
  std::uint32_t room() const { return room_; }

 private:
  void grow(std::uint32_t i);
  name_record* slots_ = nullptr;
  std::uint32_t room_ = 0;
};

// Member names of the one archive being catalogued (room for 500, grows).
extern NameTable member_names;

// Turns a bare file name into a record (first 8 characters up to the first
// '.', then at most 3 after it). A byte below 0x20 is taken as '_', so that
// a record never holds a line end or another control byte.
void make_name_record(const char* name, char* record);
// The same for the `length` bytes of a name that holds no zero byte.
void make_name_record(const char* name, std::size_t length, char* record);
// Writes the display form ("Name.Ext", "Readme.") of a record, zero-
// terminated, into `text` (at least 13 bytes).
void format_name(const char* record, char* text);
// The case rule: 'A'-'Z' to lower case, then bytes 0 and 9 to upper case.
void apply_case_rule(char* record);
// Sorts the records as byte strings and writes one name line per record to
// `stream`, after the case rule. Returns false at the first line that could
// not be written: the catalog cannot be trusted once a name line is lost.
bool write_name_list(dos::FILE* stream, name_record* list, std::uint32_t count);
