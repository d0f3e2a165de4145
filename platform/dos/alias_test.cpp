// Tests of the 8.3 alias rules and the 11-byte comparison form.
#include "platform/dos/alias.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "platform/dos/read_ahead.h"

namespace w16::dosfs {
namespace {

// Checks make_aliases and the 11-byte form functions, first with small tables that pin down single
// rules and then with large directories. Alias tests pass through aliases_of, which sorts the
// names first because make_aliases expects ascending byte order, so results line up with the
// sorted names and not with the order in which a test lists them. The large directories are
// compared with aliases_by_the_rule, a slow model that tries numbers one by one and shares its set
// of taken aliases across two passes.
std::vector<std::string> aliases_of(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  std::vector<std::string_view> views(names.begin(), names.end());
  return make_aliases(views);
}

struct AliasCase {
  const char* what;
  std::vector<std::string> names;    // in any order
  std::vector<std::string> aliases;  // for the names in byte order
};

TEST(AliasTest, TableOfDirectories) {
  std::vector<std::string> many, many_aliases;
  // Twelve names carry the numbers past nine, where the base must shrink: "~9" leaves room for the
  // six characters LONGNA, "~10" only for the five of LONGN.
  for (int i = 1; i <= 12; ++i)
    many.push_back("longname_" + std::to_string(i) + ".txt");
  // Byte order: _1, _10, _11, _12, _2, ... _9.
  for (const char* a :
       {"LONGNA~1.TXT", "LONGNA~2.TXT", "LONGNA~3.TXT", "LONGNA~4.TXT",
        "LONGNA~5.TXT", "LONGNA~6.TXT", "LONGNA~7.TXT", "LONGNA~8.TXT",
        "LONGNA~9.TXT", "LONGN~10.TXT", "LONGN~11.TXT", "LONGN~12.TXT"}) {
    many_aliases.push_back(a);
  }
  // Expected aliases follow the sorted names. For "aB~1.TXT" and "a b.txt" the space sorts first,
  // so AB~2.TXT is listed first: AB~1.TXT already belongs to the second name as its own alias.
  const std::vector<AliasCase> cases = {
      {"clean names are their own alias",
       {"readme.txt", "Makefile", "A", "x.c"},
       {"A", "MAKEFILE", "README.TXT", "X.C"}},
      {"leading dot", {".profile"}, {"PROFIL~1"}},
      {"last dot splits", {"archive.tar.gz"}, {"ARCHIV~1.GZ"}},
      {"spaces dropped", {"my file.txt"}, {"MYFILE~1.TXT"}},
      {"bytes above 0x7F", {"na\xc3\xafve.txt"}, {"NA__VE~1.TXT"}},
      {"same alias: the earlier in byte order keeps it",
       {"readme.txt", "README.TXT"},
       {"README.TXT", "README~1.TXT"}},
      {"numbered alias passes over a taken one",
       {"README.TXT", "readme.txt", "README~1.TXT"},
       {"README.TXT", "README~1.TXT", "README~2.TXT"}},
      {"rule 1 claims before numbered aliases, whatever the order",
       {"aB~1.TXT", "a b.txt"},
       {"AB~2.TXT", "AB~1.TXT"}},
      {"only dots and spaces", {"...", " ", ". ."}, {"_~1", "_~2", "_~3"}},
      {"name ending in a dot has no extension", {"notes."}, {"NOTES~1"}},
      {"long extension cut", {"page.html"}, {"PAGE~1.HTM"}},
      {"bad bytes in the extension", {"a.b+c"}, {"A~1.B_C"}},
      {"dots inside the base", {"v1.2.3.tar"}, {"V1_2_3~1.TAR"}},
      {"nine characters", {"abcdefghi"}, {"ABCDEF~1"}},
      {"ten names of one basis", many, many_aliases},
  };
  for (const AliasCase& c : cases) {
    EXPECT_EQ(aliases_of(c.names), c.aliases) << c.what;
  }
}

TEST(AliasTest, ShortNameShape) {
  const std::vector<std::pair<const char*, bool>> cases = {
      {"A", true},          {"ABCDEFGH.XYZ", true}, {"{}~!#$%&.'()", true},
      {"ABCDEFGHI", false}, {"A.XYZW", false},      {"A.", false},
      {".A", false},        {"A.B.C", false},       {"A B", false},
      {"", false},          {"A+B", false},         {"\xe9", false},
  };
  for (auto [name, ok] : cases) EXPECT_EQ(is_short_name(name), ok) << name;
}

TEST(AliasTest, FieldFormOfNamesAndPatterns) {
  // A '*' fills just its own field, so "*" leaves the extension as padding while "*.*" fills all
  // eleven bytes. "." and ".." are accepted ahead of the split at the dot, which would otherwise
  // give them an empty base.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"*.*", "???????????"},  {"readme.txt", "README  TXT"},
      {"*", "????????   "},    {"A*.C", "A???????C  "},
      {"?B.*", "?B      ???"}, {".", ".          "},
      {"..", "..         "},   {"ABCDEFGH.ZIP", "ABCDEFGHZIP"},
  };
  for (auto [name, form] : cases) {
    char out[11];
    ASSERT_TRUE(to_field_form(name, out)) << name;
    // The form has no terminating zero, so the length must be given.
    EXPECT_EQ(std::string(out, 11), form) << name;
  }
  char out[11];
  for (const char* bad : {"", "ABCDEFGHI", "A.BCDE", "A.B.C", "A\\B", ".X"}) {
    EXPECT_FALSE(to_field_form(bad, out)) << bad;
  }
}

TEST(AliasTest, PatternMatching) {
  char all[11], star[11], txt[11], readme[11], make[11];
  to_field_form("*.*", all);
  to_field_form("*", star);
  to_field_form("*.TXT", txt);
  to_field_form("README.TXT", readme);
  to_field_form("MAKEFILE", make);
  EXPECT_TRUE(field_form_matches(all, readme));
  EXPECT_TRUE(field_form_matches(all, make));
  EXPECT_TRUE(field_form_matches(txt, readme));
  EXPECT_FALSE(field_form_matches(txt, make));
  // The blank extension of "*" must equal the name's own padding: MAKEFILE has none and matches,
  // README.TXT does not.
  EXPECT_TRUE(field_form_matches(star, make));
  EXPECT_FALSE(field_form_matches(star, readme));
}

TEST(AliasTest, ManyNamesOfOneBasisStayUniqueAndValid) {
  std::vector<std::string> names;
  for (int i = 0; i < 3000; ++i)
    names.push_back("same basis " + std::to_string(i));
  names.push_back("SAMEBA~1");
  auto aliases = aliases_of(names);
  std::set<std::string> seen;
  for (const std::string& a : aliases) {
    EXPECT_TRUE(is_short_name(a)) << a;
    EXPECT_TRUE(seen.insert(a).second) << a;
  }
  // SAMEBA~1 is held by its own name, so the 3000 others take 8 one-digit, 90 two-digit and 900
  // three-digit numbers, and the last 2002 run from SAM~1000 to SAM~3001. SAMEB~99 and SAME~999
  // are the ends of their ranges, so finding them shows that no range was left early.
  EXPECT_EQ(seen.count("SAMEB~99"), 1u);
  EXPECT_EQ(seen.count("SAME~999"), 1u);
}

// The rule as written, one candidate after another from 1 upward: what the
// fast search must give.
std::vector<std::string> aliases_by_the_rule(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  std::vector<std::string> out(names.size());
  std::set<std::string> taken;
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string upper_name = names[i];
    for (char& c : upper_name) c = char(std::toupper(c));
    // The order of the tests matters: a name that is not short must not enter the taken set here.
    if (is_short_name(names[i]) && taken.insert(upper_name).second) {
      out[i] = upper_name;
    }
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!out[i].empty()) continue;
    // Each candidate's form comes from the fast search's own rule for one
    // name alone; only the choice of N is checked here.
    std::string alone = aliases_of({names[i]})[0];
    // A short name that lost its own alias comes back alone without a '~', so the base is then the
    // whole name. For f00050.c that is F00050.C, and the cut below to at most six characters drops
    // the extension again; this relies on such names having a six-character stem.
    std::string base = alone.substr(0, alone.find('~'));
    std::size_t dot = alone.find('.');
    std::string ext = dot == std::string::npos ? "" : alone.substr(dot);
    // Seven digits and the '~' fill all eight characters, so larger numbers cannot fit, and 7 -
    // digits.size() below never wraps.
    for (unsigned n = 1; n < 10000000; ++n) {
      std::string digits = std::to_string(n);
      std::string a = base.substr(0, std::min(base.size(), 7 - digits.size())) +
                      "~" + digits + ext;
      if (taken.insert(a).second) {
        out[i] = a;
        break;
      }
    }
  }
  return out;
}

TEST(AliasTest, BasesThatShareCutCandidatesTakeTheSmallestFreeNumber) {
  // FILE00~1 and FILE01~1 differ, but from ten on the two bases compete
  // for FILE0~10 and on: each must still get the smallest free number.
  std::vector<std::string> names;
  // The numbers reach 016793, giving 1429 names with the basis FILE00 and 971 with FILE01. The
  // first group ends at FIL~1431, so the second takes FILE01~1 to FILE01~9 and then goes on at
  // FIL~1432.
  for (int i = 0; i < 2400; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "file%06d.dat", i * 7);
    names.push_back(name);
  }
  names.push_back("FILE0~12.DAT");  // an own alias in the way
  names.push_back("FIL~1000.DAT");
  names.push_back("filex.dat");
  for (int i = 0; i < 40; ++i) names.push_back("x" + std::to_string(i));
  EXPECT_EQ(aliases_of(names), aliases_by_the_rule(names));
}

TEST(AliasTest, LargeDirectoryWithWorkersFollowsTheRule) {
  // Own aliases worked out in parts on the workers, then taken in order:
  // names that differ only in case, own aliases with a '~' in the way of
  // numbered ones, and long names, spread over many parts.
  set_read_ahead_workers(4);
  ASSERT_TRUE(read_ahead_on());
  std::vector<std::string> names;
  char name[32];
  for (int i = 0; i < 12000; ++i) {
    std::snprintf(name, sizeof name, "f%05d.c", i);
    names.push_back(name);
    if (i % 50 == 0) {
      std::snprintf(name, sizeof name, "F%05d.C", i);
      names.push_back(name);
    }
    // Multiples of 1000 are also multiples of 50, so three names meet here: F01000.C and
    // F01000~1.C keep their own aliases, and f01000.c must move on to F01000~2.C.
    if (i % 1000 == 0) {
      std::snprintf(name, sizeof name, "F%05d~1.C", i);
      names.push_back(name);
    }
  }
  for (int i = 0; i < 200; ++i) {
    names.push_back("long name " + std::to_string(i) + ".txt");
  }
  names.push_back("LONGN~12.TXT");
  EXPECT_EQ(aliases_of(names), aliases_by_the_rule(names));
  set_read_ahead_workers(-1);
}

}  // namespace
}  // namespace w16::dosfs
