// name_record.h: the 13-byte padded 8.3 name record, the rule that makes it
// from a name, its display form and its case rule.
#pragma once

#include <cstddef>
#include <cstdint>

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

// The record rule, fed a name byte by byte into the 13 bytes of `record`:
// the first 8 bytes up to the first '.', then at most 3 after it (a further
// '.' is an ordinary byte). A byte below 0x20 is taken as '_', so that a
// record never holds a line end or another control byte.
class NameRecordMaker {
 public:
  explicit NameRecordMaker(char* record) : record_(record) { restart(); }
  // Makes the record empty again, as of a name not yet begun.
  void restart();
  // Takes the name's next byte. Returns false once no later byte can change
  // the record (its extension is full).
  bool add(char c) {
    if (static_cast<unsigned char>(c) < 0x20) c = '_';
    if (!in_extension_) {
      if (c == '.') {
        in_extension_ = true;
      } else if (part_ < 8) {
        record_[part_++] = c;
      }
      return true;
    }
    if (extension_ < 3) record_[9 + extension_++] = c;
    return extension_ < 3;
  }

 private:
  char* record_;
  int part_;
  int extension_;
  bool in_extension_;
};

// Turns a bare file name into a record by the record rule.
void make_name_record(const char* name, char* record);
// The same for the `length` bytes of a name that holds no zero byte.
void make_name_record(const char* name, std::size_t length, char* record);
// Writes the display form ("Name.Ext", "Readme.") of a record, zero-
// terminated, into `text` (at least 13 bytes).
void format_name(const char* record, char* text);
// The case rule: 'A'-'Z' to lower case, then bytes 0 and 9 to upper case.
void apply_case_rule(char* record);
