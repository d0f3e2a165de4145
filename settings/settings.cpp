// The settings file "DAVUZOZO.INI": where the catalog lives, and the choices
// remembered between runs.
#include "settings/settings.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "catalog/archive_kinds.h"
#include "platform/win16.h"

namespace {

constexpr const char* kCatalogSection = "DavuzOzo";
constexpr const char* kOwnSection = "VuRurEdu";
// The drives chosen last, in kOwnSection: "NO" (every drive) or a list.
constexpr const char* kDriveListKey = "Xwsearch";

// The longest directory, final backslash included, that leaves room for
// "XWTEMP.TMP" in a 99-character path.
constexpr std::size_t kLongestDirectory = 89;
// Large enough to tell a directory of kLongestDirectory characters from a
// longer one: anything read to the brim is too long.
constexpr int kDirectoryBuffer = kLongestDirectory + 2;
// The longest list that write_settings writes: every letter, with a comma
// between two.
constexpr int kDriveListBuffer = 2 * kRunDrives - 1 + 1;
constexpr int kYesNoBuffer = 30;

// The switch of each archive kind: the key as it is read, and as written.
struct ArchiveSwitch {
  const char* read_key;
  const char* written_key;
};
constexpr ArchiveSwitch kArchiveSwitches[] = {
    {"dozips", "Dozips"},  // ZIP_ARCHIVES
    {"doarcs", "Doarcs"},  // ARC_ARCHIVES
};
static_assert(std::size(kArchiveSwitches) == ARCHIVE_KINDS,
              "one settings key per archive kind");

// path := the first `length` (at most kLongestDirectory) characters of
// `dir`, then `name` with its terminator.
template <std::size_t N, std::size_t M>
void join(char (&path)[N], const char* dir, std::size_t length,
          const char (&name)[M]) {
  static_assert(kLongestDirectory + M <= N);
  std::memcpy(path, dir, length);
  std::memcpy(path + length, name, M);
}

// Fills catalog_path and temp_catalog_path from the directory text. A text
// too long for the paths leaves both empty, so that opening the temporary
// catalog fails and says so rather than writing somewhere else.
void set_catalog_paths(const char* directory) {
  char dir[kDirectoryBuffer + 1];
  std::snprintf(dir, sizeof dir, "%s", directory);
  std::size_t length = std::strlen(dir);
  if (length == 0 || dir[length - 1] != '\\') {
    dir[length++] = '\\';
    dir[length] = '\0';
  }
  if (length > kLongestDirectory) {
    build_options.catalog_path[0] = '\0';
    build_options.temp_catalog_path[0] = '\0';
    return;
  }
  join(build_options.temp_catalog_path, dir, length, "XWTEMP.TMP");
  join(build_options.catalog_path, dir, length, "NEBRO.DAT");
}

// "NO" exactly (case counts) is off; any other text, "no" and "1" included,
// is on.
std::uint16_t read_switch(const char* key) {
  char value[kYesNoBuffer];
  GetPrivateProfileString(kOwnSection, key, "NO", value, sizeof value,
                          SETTINGS_FILE);
  return std::strcmp(value, "NO") == 0 ? 0 : 1;
}

}  // namespace

void read_settings() {
  char directory[kDirectoryBuffer];
  GetPrivateProfileString(kCatalogSection, "Nebrodir", "c:\\", directory,
                          sizeof directory, SETTINGS_FILE);
  set_catalog_paths(directory);

  char drives[kDriveListBuffer];
  GetPrivateProfileString(kOwnSection, kDriveListKey, "NO", drives,
                          sizeof drives, SETTINGS_FILE);
  if (std::strcmp(drives, "NO") == 0) {
    // Every existing drive.
    for (int i = 0; i < kRunDrives; ++i)
      build_options.drive_flags[i] =
          drive_number(i) <= build_options.drive_count;
  } else {
    parse_drive_list(drives);
  }

  for (int k = 0; k < ARCHIVE_KINDS; ++k) {
    build_options.catalog_archives[k] =
        read_switch(kArchiveSwitches[k].read_key);
  }
}

void parse_drive_list(const char* text) {
  for (auto& flag : build_options.drive_flags) flag = 0;
  for (const char* p = text; *p; ++p) {
    const int index = drive_of_letter(*p) - drive_number(0);
    if (index >= 0 && index < kRunDrives) build_options.drive_flags[index] = 1;
  }
}

void write_settings() {
  for (int k = 0; k < ARCHIVE_KINDS; ++k) {
    WritePrivateProfileString(
        kOwnSection, kArchiveSwitches[k].written_key,
        build_options.catalog_archives[k] == 1 ? "YES" : "NO", SETTINGS_FILE);
  }
  // Only 1 is chosen: 2 (a drive that does not exist) is left out.
  char list[kDriveListBuffer] = "";
  std::size_t length = 0;
  for (int i = 0; i < kRunDrives; ++i) {
    if (build_options.drive_flags[i] != 1) continue;
    if (length > 0) list[length++] = ',';
    list[length++] = drive_letter(i);
  }
  list[length] = '\0';
  WritePrivateProfileString(kOwnSection, kDriveListKey, list, SETTINGS_FILE);
}
