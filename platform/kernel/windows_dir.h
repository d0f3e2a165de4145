// windows_dir.h: the Windows directory, where profile files named by a bare
// name live; set by platform/main.cpp and tests. The program never includes
// this file.
#pragma once

#include <string>

namespace w16 {

// Sets the Windows directory (the platform directory unless --windows-dir
// names another).
void set_windows_directory(const std::string& path);
// The Windows directory ("" until it is set).
const std::string& windows_directory();

}  // namespace w16
