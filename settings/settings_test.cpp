// The settings file: reading each key with its defaults and encodings, and
// writing the choices back without disturbing the rest of the file.
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/archive_kinds.h"
#include "platform/kernel/windows_dir.h"
#include "testing/program_run.h"

namespace {

using whole_program::read_file;
using whole_program::TempDir;
using whole_program::write_file;

// Each test points the Windows directory at a temporary directory and clears the global
// build_options, which read_settings fills and write_settings stores. Reading tests write an INI
// text, call read_settings and compare the paths, flags or switches. Writing tests set the
// options, call write_settings and compare the file's exact bytes. The table tests loop within one
// fixture, so build_options carries over from case to case.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w16::set_windows_directory(dir_.path());
    build_options = {};
    // Must be set before read_settings, which ticks the drives up to this number when the list is
    // "NO".
    build_options.drive_count = 5;  // C: to E:
  }
  void TearDown() override { w16::set_windows_directory(""); }

  std::string ini_path() const { return dir_ / "DAVUZOZO.INI"; }
  void write_ini(const std::string& text) { write_file(ini_path(), text); }
  // The chosen drives as letters, C first.
  static std::string chosen() {
    // Only a flag of exactly 1 counts, the same rule as in write_settings, so a 2 (greyed box) or
    // a leftover 7 gives no letter.
    std::string letters;
    for (int i = 0; i < 24; ++i)
      if (build_options.drive_flags[i] == 1)
        letters += static_cast<char>('C' + i);
    return letters;
  }

  // The test framework builds a new fixture for each test, so every test starts without a settings
  // file.
  TempDir dir_;
};

TEST_F(SettingsTest, NoFileGivesTheDefaults) {
  // 7 is neither on nor off, so a flag that read_settings failed to overwrite would show up below.
  for (auto& flag : build_options.drive_flags) flag = 7;  // stale values
  read_settings();
  EXPECT_STREQ(build_options.catalog_path, "c:\\NEBRO.DAT");
  EXPECT_STREQ(build_options.temp_catalog_path, "c:\\XWTEMP.TMP");
  EXPECT_EQ(chosen(), "CDE");
  for (int i = 3; i < 24; ++i) EXPECT_EQ(build_options.drive_flags[i], 0);
  EXPECT_EQ(build_options.catalog_archives[ZIP_ARCHIVES], 0);
  EXPECT_EQ(build_options.catalog_archives[ARC_ARCHIVES], 0);
}

TEST_F(SettingsTest, CatalogDirectory) {
  // 3 + 85 + 1 = 89 characters, the longest directory accepted: with the 10 of "XWTEMP.TMP" it
  // makes 99, and the terminator fills the 100th byte.
  const std::string d89 = "D:\\" + std::string(85, 'A') + "\\";  // 89
  const std::string d88 = "D:\\" + std::string(85, 'A');         // 88
  // Already 89 characters, so the added backslash makes 90 and both paths are emptied.
  const std::string d89_bare = "D:\\" + std::string(86, 'A');    // 89
  struct Case {
    std::string value;
    std::string directory;  // "" = the paths are left empty
  } cases[] = {
      {"D:\\CAT", "D:\\CAT\\"},
      {"D:\\CAT\\", "D:\\CAT\\"},
      {"", "\\"},
      // Longer than the 19 characters a small buffer would keep.
      {"D:\\CATALOGS\\NEBRO\\FILES", "D:\\CATALOGS\\NEBRO\\FILES\\"},
      {d89, d89},
      {d88, d88 + "\\"},
      // 89 characters plus the backslash leave no room for a file name.
      {d89_bare, ""},
      {"D:\\" + std::string(200, 'B'), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("Nebrodir=" + c.value);
    write_ini("[DavuzOzo]\r\nNebrodir=" + c.value + "\r\n");
    // A rejected directory must clear the path, not merely leave it alone; the stale text tells
    // the two apart.
    std::snprintf(build_options.catalog_path, 100, "stale");
    read_settings();
    if (c.directory.empty()) {
      EXPECT_STREQ(build_options.catalog_path, "");
      EXPECT_STREQ(build_options.temp_catalog_path, "");
    } else {
      EXPECT_EQ(std::string(build_options.catalog_path),
                c.directory + "NEBRO.DAT");
      EXPECT_EQ(std::string(build_options.temp_catalog_path),
                c.directory + "XWTEMP.TMP");
    }
  }
}

// Each character is judged by itself, so commas are optional and anything outside C to Z is
// skipped. In "no" the letters are drives: N is index 11 and O is 12. The full list has 24 letters
// and 23 commas, 47 characters, which with the terminator exactly fills the 48-byte buffer.
TEST_F(SettingsTest, DriveList) {
  struct Case {
    std::string value;
    std::string drives;
  } cases[] = {
      {"c,d", "CD"},
      {"CD", "CD"},
      {"A,B,C", "C"},
      {"Z", "Z"},
      // Only "NO" in capitals means every existing drive.
      {"no", "NO"},
      {"NO", "CDE"},
      {"", ""},
      {"1, 2; c\xE3", "C"},
      // The longest list written comes back whole.
      {"C,D,E,F,G,H,I,J,K,L,M,N,O,P,Q,R,S,T,U,V,W,X,Y,Z",
       "CDEFGHIJKLMNOPQRSTUVWXYZ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("Xwsearch=" + c.value);
    write_ini("[VuRurEdu]\r\nXwsearch=" + c.value + "\r\n");
    read_settings();
    EXPECT_EQ(chosen(), c.drives);
  }
}

// A missing key takes the default "NO" and is off, while a key with an empty value differs from
// "NO" and is on.
TEST_F(SettingsTest, ArchiveSwitchesAreOffOnlyForNo) {
  struct Case {
    const char* line;  // "" = key missing
    std::uint16_t on;
  } cases[] = {
      {"", 0},   {"=NO", 0},  {"=no", 1}, {"=yes", 1},
      {"=1", 1}, {"=YES", 1}, {"=", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string text = "[VuRurEdu]\r\n";
    if (*c.line) text += std::string("dozips") + c.line + "\r\n";
    // Spelled unlike the "doarcs" that read_settings asks for, since key lookup ignores case.
    if (*c.line) text += std::string("DOARCS") + c.line + "\r\n";
    write_ini(text);
    read_settings();
    EXPECT_EQ(build_options.catalog_archives[ZIP_ARCHIVES], c.on);
    EXPECT_EQ(build_options.catalog_archives[ARC_ARCHIVES], c.on);
  }
}

// The switches are written before the drive list, which fixes the order of the keys in a new file.
TEST_F(SettingsTest, WriteCreatesTheFile) {
  build_options.catalog_archives[ZIP_ARCHIVES] = 1;
  build_options.catalog_archives[ARC_ARCHIVES] = 0;
  build_options.drive_flags[0] = 1;  // C:
  build_options.drive_flags[1] = 2;  // D: does not exist: left out
  build_options.drive_flags[5] = 1;  // H:
  write_settings();
  EXPECT_EQ(read_file(ini_path()),
            "[VuRurEdu]\r\nDozips=YES\r\nDoarcs=NO\r\nXwsearch=C,H\r\n");
}

// An empty list is not "NO", so it reads back as no drives rather than every existing one.
TEST_F(SettingsTest, WriteWithNoDriveStoresAnEmptyList) {
  build_options.drive_flags[0] = 2;
  build_options.catalog_archives[ARC_ARCHIVES] = 1;
  write_settings();
  EXPECT_EQ(read_file(ini_path()),
            "[VuRurEdu]\r\nDozips=NO\r\nDoarcs=YES\r\nXwsearch=\r\n");
  read_settings();
  EXPECT_EQ(chosen(), "");
}

TEST_F(SettingsTest, TwentyDrivesComeBackWhole) {
  const std::string letters = "CDEFGHIJKLMNOPQRSTUV";
  for (char c : letters) build_options.drive_flags[c - 'C'] = 1;
  write_settings();
  // Cleared so that the letters can only come back from the file.
  for (auto& flag : build_options.drive_flags) flag = 0;
  read_settings();
  EXPECT_EQ(chosen(), letters);
}

TEST_F(SettingsTest, WriteKeepsEverythingElseByteForByte) {
  write_ini(
      "; shared with the search program\r\n"
      "[DavuzOzo]\r\n"
      "Nebrodir=D:\\CAT\r\n"
      "\r\n"
      "[VuRurEdu]\r\n"
      "xwsearch=C\r\n"
      "dozips=NO\r\n"
      "; keep me\r\n"
      "\r\n"
      "[Other]\r\n"
      "key=value\r\n");
  // The other archive switch keeps the 0 from SetUp, hence the added "Doarcs=NO".
  build_options.catalog_archives[ZIP_ARCHIVES] = 1;
  build_options.drive_flags[0] = 1;
  build_options.drive_flags[1] = 1;
  write_settings();
  // Existing keys keep their spelling and place; the new one follows the
  // section's last key.
  EXPECT_EQ(read_file(ini_path()),
            "; shared with the search program\r\n"
            "[DavuzOzo]\r\n"
            "Nebrodir=D:\\CAT\r\n"
            "\r\n"
            "[VuRurEdu]\r\n"
            "xwsearch=C,D\r\n"
            "dozips=YES\r\n"
            "Doarcs=NO\r\n"
            "; keep me\r\n"
            "\r\n"
            "[Other]\r\n"
            "key=value\r\n");
}

}  // namespace
