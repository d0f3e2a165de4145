// name_record.cpp: making, showing and re-casing the 13-byte name records.
#include "catalog/name_record.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

NameTable member_names(500);

// From an empty table, growing to index room - 1 gives exactly `room` slots (500 asks for index
// 499); a room of 0 still gets one.
NameTable::NameTable(std::uint32_t room) { grow(room > 0 ? room - 1 : 0); }

NameTable::~NameTable() { std::free(slots_); }

// Doubles the room, or takes i + 1 when that is larger: from 500, index 500 gives 1000 and index
// 5000 gives 5001. Pointers from earlier slot() calls may dangle afterwards.
void NameTable::grow(std::uint32_t i) {
  std::uint64_t room = std::uint64_t{room_} * 2;
  if (room <= i) room = std::uint64_t{i} + 1;
  if (room > 0xFFFFFFFFu) room = 0xFFFFFFFFu;
  void* moved = std::realloc(slots_, room * sizeof(name_record));
  // slots_ is not yet replaced, so the old block stays owned when this throws.
  if (moved == nullptr) throw std::bad_alloc();
  slots_ = static_cast<name_record*>(moved);
  room_ = static_cast<std::uint32_t>(room);
}

void make_name_record(const char* name, char* record) {
  make_name_record(name, std::strlen(name), record);
}

void make_name_record(const char* name, std::size_t length, char* record) {
  NameRecordMaker maker(record);
  std::size_t i = 0;
  while (i < length && maker.add(name[i])) ++i;
}

void NameRecordMaker::restart() {
  // The 13th byte copied is the literal's own terminator.
  std::memcpy(record_, "        .   ", 13);
  part_ = 0;
  extension_ = 0;
  in_extension_ = false;
}

void format_name(const char* record, char* text) {
  int out = 0;
  int i = 0;
  // Byte 8 of every made record is '.', so this stops by byte 8 at the latest;
  // the bound guards records made by other hands.
  for (; i < 12; ++i) {
    const char c = record[i];
    if (c == '\0') {
      text[out] = '\0';
      return;
    }
    // A space inside the name part ends it too: "my file .txt" shows as "my.txt".
    if (c == ' ' || c == '.') break;
    text[out++] = c;
  }
  text[out++] = '.';
  for (i = 9; i < 12 && record[i] != ' ' && record[i] != '\0'; ++i) {
    text[out++] = record[i];
  }
  text[out] = '\0';
}

void apply_case_rule(char* record) {
  for (int i = 0; i < 12; ++i) {
    if (record[i] >= 'A' && record[i] <= 'Z') record[i] += 'a' - 'A';
  }
  // Must follow the lowering, which would undo it: "README  .TXT" becomes "Readme  .Txt".
  for (int i : {0, 9}) {
    if (record[i] >= 'a' && record[i] <= 'z') record[i] -= 'a' - 'A';
  }
}
