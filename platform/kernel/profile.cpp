// profile.cpp: the KERNEL profile calls, GetPrivateProfileString and
// WritePrivateProfileString, over host files.
#include "platform/kernel/profile.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <set>

#include "platform/kernel/profile_store.h"
#include "platform/kernel/profile_text.h"
#include "platform/kernel/windows_dir.h"
#include "platform/win16.h"

namespace w16 {
namespace {

bool is_bare(std::string_view file_name) {
  return file_name.find('/') == std::string_view::npos;
}

// Profile files that exist but could not be read whole in this run (a read
// error, a file too large, a FIFO, a directory). Their keys read as the
// defaults for the rest of the run and they are never written over: a
// passing read error may not save the defaults over the user's choices.
std::set<std::string>& unreadable_files() {
  static std::set<std::string> files;
  return files;
}

// Reads the profile file `path` whole, as read_whole_file. The first
// failure is said on stderr, once, and marks the file for the run.
profile::ReadStatus read_profile(const std::string& path, std::string* text) {
  text->clear();
  if (unreadable_files().count(path)) return profile::ReadStatus::kError;
  std::string error;
  profile::ReadStatus status = profile::read_whole_file(path, text, &error);
  if (status == profile::ReadStatus::kError) {
    unreadable_files().insert(path);
    std::fprintf(stderr,
                 "vururedu: %s; the defaults are used and the file is left "
                 "as it is\n",
                 error.c_str());
  }
  return status;
}

}  // namespace

std::string profile_host_path(std::string_view file_name) {
  if (!is_bare(file_name)) return std::string(file_name);
  const std::string& dir = windows_directory();
  std::string path =
      dir.empty() ? std::string(file_name) : dir + "/" + std::string(file_name);
  struct stat st;
  if (lstat(path.c_str(), &st) == 0) return path;
  DIR* listing = opendir(dir.empty() ? "." : dir.c_str());
  if (!listing) return path;
  std::string found;
  while (dirent* entry = readdir(listing)) {
    if (profile::same_name(entry->d_name, file_name)) {
      found = entry->d_name;
      break;
    }
  }
  closedir(listing);
  if (found.empty()) return path;
  return dir.empty() ? found : dir + "/" + found;
}

bool read_profile_section(
    const std::string& path, std::string_view section,
    std::vector<std::pair<std::string, std::string>>* entries,
    std::string* error) {
  entries->clear();
  std::string text;
  switch (profile::read_whole_file(path, &text, error)) {
    case profile::ReadStatus::kMissing:
      return true;
    case profile::ReadStatus::kError:
      return false;
    case profile::ReadStatus::kOk:
      break;
  }
  *entries = profile::section_entries(text, section);
  return true;
}

}  // namespace w16

// ---- GetPrivateProfileString ------------------------------------------------
// A file that is missing or cannot be read reads as empty: the default. Null
// section or key names (the enumerations of other platforms) are not offered
// here and give the default too.
int GetPrivateProfileString(const char* section, const char* key,
                            const char* default_value, char* buffer, int size,
                            const char* file_name) {
  if (!buffer || size <= 0) return 0;
  std::optional<std::string> value;
  if (section && key && file_name) {
    std::string text;
    if (w16::read_profile(w16::profile_host_path(file_name), &text) ==
        w16::profile::ReadStatus::kOk) {
      value = w16::profile::lookup(text, section, key);
    }
  }
  std::string_view result =
      value ? std::string_view(*value)
            : std::string_view(default_value ? default_value : "");
  std::size_t n = std::min<std::size_t>(result.size(), size - 1);
  std::memcpy(buffer, result.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

// ---- WritePrivateProfileString ----------------------------------------------
// Fails, changing nothing, for null arguments (deletion is not offered), for
// names or values that the file could not hold (line breaks, a ']' in a
// section name, '=' in a key), and when the file cannot be read or replaced.
// A bare name's Windows directory is made when it is missing, so the first
// save of a fresh set-up is not lost.
BOOL WritePrivateProfileString(const char* section, const char* key,
                               const char* value, const char* file_name) {
  if (!section || !key || !value || !file_name || !*file_name) return FALSE;
  if (!w16::profile::storable(section, key, value)) return FALSE;
  std::string error;
  if (w16::is_bare(file_name) &&
      !w16::profile::make_directories(w16::windows_directory(), &error)) {
    return FALSE;
  }
  const std::string path = w16::profile_host_path(file_name);
  std::string text;
  w16::profile::ReadStatus status = w16::read_profile(path, &text);
  if (status == w16::profile::ReadStatus::kError) return FALSE;
  std::string updated = w16::profile::set_value(text, section, key, value);
  if (status == w16::profile::ReadStatus::kOk && updated == text) return TRUE;
  return w16::profile::replace_file_contents(path, updated, &error) ? TRUE
                                                                    : FALSE;
}
