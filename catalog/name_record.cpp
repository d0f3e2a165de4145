// name_record.cpp: making, showing and re-casing the 13-byte name records.
#include "catalog/name_record.h"

#include <cstring>

NameTable member_names(500);

namespace {
constexpr char kTemplate[13] = "        .   ";
}

void make_name_record(const char* name, char* record) {
  std::memcpy(record, kTemplate, sizeof kTemplate);
  const char* p = name;
  int part = 0;
  for (; *p != '\0' && *p != '.'; ++p) {
    if (part < 8) record[part++] = *p;
  }
  if (*p != '.') return;
  ++p;
  // After the first '.', a further '.' is an ordinary character.
  for (int ext = 0; ext < 3 && p[ext] != '\0'; ++ext) record[9 + ext] = p[ext];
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
  for (int i : {0, 9}) {
    if (record[i] >= 'a' && record[i] <= 'z') record[i] -= 'a' - 'A';
  }
}
