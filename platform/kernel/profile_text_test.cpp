// Tests of the profile file format in memory: lookup and line-keeping edits.
#include "platform/kernel/profile_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace w16::profile {
namespace {

// Checks the functions of profile_text.h on text held in literals, so no test needs a file on disk
// or runs in a set order. Lookups and edits are tables of cases: a loop feeds a row to the
// function and compares the result, and the row's `what` names it on failure. The edit tests
// compare the whole resulting text, so a byte changed outside the intended place fails as surely
// as a wrong value.
struct LookupCase {
  const char* what;
  std::string text;
  const char* section;
  const char* key;
  // An optional keeps two outcomes apart: "" for a key line with nothing after '=', nullopt for no
  // such key.
  std::optional<std::string> expected;
};

// For "[s]\na=1\n[t]\nk=0\n[S]\nk=2\n" the header [t] ends the match, so k=0 is passed over; [S]
// matches again and gives "2". In the literals a \x escape runs on over hex digits, so the
// character after one must not be such a digit: 't' and '[' are not.
TEST(ProfileTextTest, LookupFindsTheFirstKeyOfTheSection) {
  const LookupCase cases[] = {
      {"case of names is ignored", "[VuRurEdu]\r\nDozips=YES\r\n", "vururedu",
       "dozips", "YES"},
      {"blanks around names and value",
       "  [ Sec ]  \n  key  =  some value \t\n", " sec", "KEY ", "some value"},
      {"value keeps inner blanks and '='", "[s]\nk=a = b ;c\n", "s", "k",
       "a = b ;c"},
      {"empty value is a value", "[s]\nk=\n", "s", "k", ""},
      {"CR of CR LF is no part of the value", "[s]\r\nk=v\r\n", "s", "k", "v"},
      {"last line without an end", "[s]\nk=v", "s", "k", "v"},
      {"stray CR at the end of the file", "[s]\nk=v\r", "s", "k", "v"},
      {"first of two lines of a key", "[s]\nk=1\nK=2\n", "s", "k", "1"},
      {"first of two sections of a name", "[s]\na=1\n[t]\nk=0\n[S]\nk=2\n", "s",
       "k", "2"},
      {"key of another section", "[s]\na=1\n[t]\nk=0\n", "s", "k",
       std::nullopt},
      {"key before any section", "k=1\n[s]\n", "s", "k", std::nullopt},
      {"comment that looks like a key", "[s]\n;k=1\n  ; k=2\n", "s", "k",
       std::nullopt},
      {"line without '='", "[s]\nk\n", "s", "k", std::nullopt},
      {"header without ']' still opens its section", "[s]\nk=1\n[t\nk=2\n", "t",
       "k", "2"},
      {"text after ']' is ignored", "[s] trailing\nk=1\n", "s", "k", "1"},
      {"byte order mark before the first header", "\xEF\xBB\xBF[s]\nk=1\n", "s",
       "k", "1"},
      {"name that only starts alike", "[s]\nkey=1\n", "s", "ke", std::nullopt},
      {"bytes above 127 pass through", "[s]\nk=\xE9t\xE9\n", "s", "k",
       "\xE9t\xE9"},
      {"empty file", "", "s", "k", std::nullopt},
  };
  for (const LookupCase& c : cases) {
    EXPECT_EQ(lookup(c.text, c.section, c.key), c.expected) << c.what;
  }
}

TEST(ProfileTextTest, SectionEntriesListEveryKeyLineInFileOrder) {
  // The text goes in and out of the section: a commented key, an indented header in other case, a
  // foreign section and a repeated key in a third header. Keys come back as spelt, so "C" and "c"
  // are both listed.
  const std::string text =
      "[Drives]\r\nC=/home/me\r\n; D=/old\r\n [drives] \r\n d = /srv/a b \r\n"
      "[Other]\r\nE=/x\r\n[DRIVES]\r\nc=/dup\r\n";
  using Entries = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(section_entries(text, "Drives"),
            (Entries{{"C", "/home/me"}, {"d", "/srv/a b"}, {"c", "/dup"}}));
  // A section that is not there gives an empty list, not an error.
  EXPECT_TRUE(section_entries(text, "None").empty());
}

// The refused rows would read back as something else: key "a=b" would split at its first '=', "[k"
// would open a section, ";k" would be a comment, and the CR that ends a value would be trimmed
// away. Names of blanks alone are refused because trimming comes before the test for emptiness.
TEST(ProfileTextTest, StorableRefusesWhatTheFileCouldNotHold) {
  struct Case {
    const char* section;
    const char* key;
    const char* value;
    // Shares its name with the function under test; the loop stands outside Case, so its
    // unqualified call still reaches the function.
    bool storable;
  };
  const Case cases[] = {
      {"VuRurEdu", "Dozips", "YES", true},
      {"s", "k", "", true},
      {"s", "k", "a=b;c[d]", true},
      {" s ", " k ", " v ", true},
      {"s", "k", "two\nlines", false},
      {"s", "k", "cr\r", false},
      {"s\n", "k", "v", false},
      {"s", "k\r", "v", false},
      {"", "k", "v", false},
      {"  ", "k", "v", false},
      {"a]b", "k", "v", false},
      {"s", "", "v", false},
      {"s", "a=b", "v", false},
      {"s", "[k", "v", false},
      {"s", ";k", "v", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(storable(c.section, c.key, c.value), c.storable)
        << "[" << c.section << "] " << c.key << "=" << c.value;
  }
}

struct SetCase {
  const char* what;
  std::string text;
  const char* section;
  const char* key;
  const char* value;
  std::string expected;
};

// The edit replaces only the bytes from value_begin to value_end. In "[s]\nk=\nz=1\n" both are 6,
// so "v" is put in at offset 6 and nothing is removed. A key found in a later section of the name
// is edited there, not added to the first.
TEST(ProfileTextTest, SetValueChangesOnlyTheKeysLine) {
  const SetCase cases[] = {
      {"existing key keeps its spelling and place",
       "[DavuzOzo]\r\nNebrodir=d:\\cat\r\n\r\n[VuRurEdu]\r\ndozips=NO\r\n"
       "doarcs=NO\r\n",
       "VuRurEdu", "Dozips", "YES",
       "[DavuzOzo]\r\nNebrodir=d:\\cat\r\n\r\n[VuRurEdu]\r\ndozips=YES\r\n"
       "doarcs=NO\r\n"},
      {"blanks around '=' and after the value stay", "[s]\n  k = old  \n", "s",
       "K", "new", "[s]\n  k = new  \n"},
      {"empty value replaced", "[s]\nk=\nz=1\n", "s", "k", "v",
       "[s]\nk=v\nz=1\n"},
      {"value set empty", "[s]\nk=C,D\n", "s", "k", "", "[s]\nk=\n"},
      {"value's own blanks are not stored", "[s]\nk=1\n", "s", "k", "  v  ",
       "[s]\nk=v\n"},
      {"first of two key lines", "[s]\nk=1\nk=2\n", "s", "k", "3",
       "[s]\nk=3\nk=2\n"},
      {"key in the second section of a name", "[s]\na=1\n[S]\nk=2\n", "s", "k",
       "3", "[s]\na=1\n[S]\nk=3\n"},
      {"last line without an end keeps having none", "[s]\nk=1", "s", "k", "2",
       "[s]\nk=2"},
  };
  for (const SetCase& c : cases) {
    EXPECT_EQ(set_value(c.text, c.section, c.key, c.value), c.expected)
        << c.what;
  }
}

// In "[s]\na=1\n[t]\n[s]\nb=2\n" the place to insert moves from the header to a=1 and is fixed
// once [t] is met, so the new line goes in at offset 8 and b=2 does not move it.
TEST(ProfileTextTest, SetValueAddsKeysAfterTheLastKeyLineOfTheirSection) {
  const SetCase cases[] = {
      {"after the last key, before the comment and blank line closing it",
       "[VuRurEdu]\r\ndozips=NO\r\n; drives\r\nXwsearch=C\r\n; end\r\n\r\n"
       "[Other]\r\nk=v\r\n",
       "vururedu", "Doarcs", "YES",
       "[VuRurEdu]\r\ndozips=NO\r\n; drives\r\nXwsearch=C\r\nDoarcs=YES\r\n"
       "; end\r\n\r\n[Other]\r\nk=v\r\n"},
      {"section without keys: right after its header",
       "[s]\n; nothing yet\n\n[t]\n", "s", "k", "v",
       "[s]\nk=v\n; nothing yet\n\n[t]\n"},
      {"only the first section of a name takes it", "[s]\na=1\n[t]\n[s]\nb=2\n",
       "s", "k", "v", "[s]\na=1\nk=v\n[t]\n[s]\nb=2\n"},
      {"lines without '=' are not key lines", "[s]\na=1\nnoise\n", "s", "k",
       "v", "[s]\na=1\nk=v\nnoise\n"},
      {"names are stored without their blanks", "[s]\n", " s ", "  k ", "v",
       "[s]\nk=v\n"},
      {"last key line without an end gets one", "[s]\na=1", "s", "k", "v",
       "[s]\na=1\nk=v\n"},
      {"mixed line ends: new lines take the first line's", "[s]\r\na=1\nb=2\n",
       "s", "k", "v", "[s]\r\na=1\nb=2\nk=v\r\n"},
  };
  for (const SetCase& c : cases) {
    EXPECT_EQ(set_value(c.text, c.section, c.key, c.value), c.expected)
        << c.what;
  }
}

// The last line decides what goes before the new header. "[t]\r\nk=1" gets two line ends, one to
// finish k=1 and one for the blank line; a blank last line needs neither, and an empty text has no
// last line, so the header comes first.
TEST(ProfileTextTest, SetValueAddsNewSectionsAtTheEnd) {
  const SetCase cases[] = {
      {"empty file: CR LF", "", "VuRurEdu", "Dozips", "YES",
       "[VuRurEdu]\r\nDozips=YES\r\n"},
      {"after a blank line, in the file's line ends",
       "[DavuzOzo]\nNebrodir=c:\\\n", "VuRurEdu", "Xwsearch", "C,D",
       "[DavuzOzo]\nNebrodir=c:\\\n\n[VuRurEdu]\nXwsearch=C,D\n"},
      {"a blank last line is the separator", "; c\r\n\r\n", "s", "k", "v",
       "; c\r\n\r\n[s]\r\nk=v\r\n"},
      {"last line without an end", "[t]\r\nk=1", "s", "k", "v",
       "[t]\r\nk=1\r\n\r\n[s]\r\nk=v\r\n"},
      {"a key before any section is not in it", "k=1\n", "s", "k", "v",
       "k=1\n\n[s]\nk=v\n"},
  };
  for (const SetCase& c : cases) {
    EXPECT_EQ(set_value(c.text, c.section, c.key, c.value), c.expected)
        << c.what;
  }
}

TEST(ProfileTextTest, LineEndIsTheFirstLines) {
  EXPECT_EQ(line_end_of(""), "\r\n");
  EXPECT_EQ(line_end_of("[s]"), "\r\n");
  // Later line ends do not count, so a file of mixed ends has one answer.
  EXPECT_EQ(line_end_of("[s]\nk=1\r\n"), "\n");
  EXPECT_EQ(line_end_of("[s]\r\nk=1\n"), "\r\n");
  // The line feed is at offset 0, with no byte before it to test for a CR.
  EXPECT_EQ(line_end_of("\n"), "\n");
}

}  // namespace
}  // namespace w16::profile
