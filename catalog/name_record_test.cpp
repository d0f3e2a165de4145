// Tests of the name records, their display forms and the case rule.
#include "catalog/name_record.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string record_of(const char* name) {
  char record[13];
  make_name_record(name, record);
  EXPECT_EQ(record[12], '\0');
  return std::string(record, 12);
}

std::string written_form(const char* name) {
  char record[13];
  make_name_record(name, record);
  apply_case_rule(record);
  char text[20];
  format_name(record, text);
  return text;
}

struct RecordCase {
  const char* name;
  const char* record;   // bytes 0-11
  const char* written;  // display form after the case rule
};

TEST(NameRecordTest, RecordsAndDisplayForms) {
  const RecordCase cases[] = {
      {"COMMAND.COM", "COMMAND .COM", "Command.Com"},
      {"README", "README  .   ", "Readme."},
      {"ABCDEFGH.TXT", "ABCDEFGH.TXT", "Abcdefgh.Txt"},
      {"A.B", "A       .B  ", "A.B"},
      {"_ABC.TXT", "_ABC    .TXT", "_abc.Txt"},
      {"verylongname.txt", "verylong.txt", "Verylong.Txt"},
      {"archive.tar.gz", "archive .tar", "Archive.Tar"},
      {"readme.markdown", "readme  .mar", "Readme.Mar"},
      {"my file.txt", "my file .txt", "My.Txt"},
      {".profile", "        .pro", ".Pro"},
      {"", "        .   ", "."},
      // A second '.' is an ordinary character of the extension.
      {"A.B.C", "A       .B.C", "A.B.c"},
      {"X.", "X       .   ", "X."},
      {"1ST.DOC", "1ST     .DOC", "1st.Doc"},
      {"\xC9T\xC9.TXT", "\xC9T\xC9     .TXT", "\xC9t\xC9.Txt"},
      // A control byte (a line end in a member's name) is taken as '_'.
      {"A\nB.T\rT", "A_B     .T_T", "A_b.T_t"},
      {"\x1B\x7F\x01", "_\x7F_     .   ", "_\x7F_."},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(record_of(c.name), c.record);
    EXPECT_EQ(written_form(c.name), c.written);
  }
}

TEST(NameRecordTest, CaseRuleTouchesOnlyLettersAndRaisesBytesZeroAndNine) {
  char record[13] = "aBC-9xY.zQ@\xE9";
  apply_case_rule(record);
  EXPECT_STREQ(record, "Abc-9xy.zQ@\xE9");
  // Byte 9 is raised, bytes 10-11 lowered; a non-letter at 0 or 9 stays.
  char other[13] = "_ZZ     .9ZZ";
  apply_case_rule(other);
  EXPECT_STREQ(other, "_zz     .9zz");
}

TEST(NameRecordTest, FormatStopsAtTheFirstSpaceOfEachPart) {
  char text[20];
  format_name("AB CD   .E F", text);
  EXPECT_STREQ(text, "AB.E");
  format_name("ABCDEFGH.   ", text);
  EXPECT_STREQ(text, "ABCDEFGH.");
}

TEST(NameTableTest, GrowsPastItsRoomAndKeepsEarlierRecords) {
  NameTable table(2);
  for (std::uint32_t i = 0; i < 1000; ++i) {
    make_name_record(std::to_string(i).c_str(), table.slot(i)->text);
  }
  EXPECT_GE(table.room(), 1000u);
  for (std::uint32_t i = 0; i < 1000; ++i) {
    EXPECT_EQ(std::string(table.data()[i].text, 12),
              record_of(std::to_string(i).c_str()));
  }
}

}  // namespace
