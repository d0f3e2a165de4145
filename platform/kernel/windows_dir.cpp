// windows_dir.cpp: the Windows directory, where profile files named by a bare
// name live (the platform directory unless --windows-dir names another).
#include "platform/kernel/windows_dir.h"

#include <string>

namespace w16 {
namespace {
std::string& windows_dir() {
  static std::string dir;
  return dir;
}
}  // namespace

void set_windows_directory(const std::string& path) { windows_dir() = path; }

const std::string& windows_directory() { return windows_dir(); }

}  // namespace w16
