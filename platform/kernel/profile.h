// profile.h: the host side of the KERNEL profile services, for
// platform/main.cpp (W16.INI) and for tests. The program itself reaches
// profiles only through GetPrivateProfileString/WritePrivateProfileString.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace w16 {

// The host path of the profile file `file_name`. A name with a '/' is a host
// path as it stands. A bare name lies in the Windows directory (the process's
// current directory while none is set); an existing file there whose name
// differs only in ASCII case is that file, as DOS names ignore case.
std::string profile_host_path(std::string_view file_name);

// Reads every key line of `section` in the host file `path` (W16.INI's
// [Drives]) into *entries: (key, value) in file order, duplicates included;
// the first of a name is the one GetPrivateProfileString would read. A
// missing file has no keys and is no error. Returns false and sets *error
// ("PATH: reason") when the file exists but cannot be read.
bool read_profile_section(
    const std::string& path, std::string_view section,
    std::vector<std::pair<std::string, std::string>>* entries,
    std::string* error);

}  // namespace w16
