// window_module.cpp: finding and loading the window display's module.
#include "platform/display/window_module.h"

#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/display/common/display_module.h"
#include "platform/display/common/display_module_token.h"

namespace w16 {

namespace {

// Both entry points run the same file search afresh: beside the running executable first, then in
// VURUREDU_MODULE_DIR. window_module_wanted stops at finding a file and loads nothing, so a true
// result does not promise that opening will succeed. open_window_module loads the file, compares
// its build token with this program's, and only then calls the module's own open function, handing
// error on to it.
constexpr char kModuleFile[] = "vururedu-window.so";
constexpr char kModulePackage[] = "vururedu-window";

// The directory of the running program ("" if unknown).
std::string program_directory() {
  char path[PATH_MAX];
  // readlink adds no terminator, so one byte is held back for the zero stored below.
  ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  path[n] = '\0';
  char* slash = std::strrchr(path, '/');
  if (!slash) return "";
  // The slash itself is left out: "/opt/app/bin/prog" gives "/opt/app/bin".
  return std::string(path, slash);
}

// Where the module is looked for, in order.
std::vector<std::string> module_directories() {
  std::vector<std::string> dirs;
  if (std::string here = program_directory(); !here.empty())
    dirs.push_back(here);
  dirs.push_back(VURUREDU_MODULE_DIR);
  return dirs;
}

// The first module file of the search, or "".
std::string find_module() {
  for (const std::string& dir : module_directories()) {
    std::string path = dir + "/" + kModuleFile;
    struct stat st;
    // stat follows symbolic links, so a link to a regular file counts, while a directory of this
    // name is passed over.
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return path;
  }
  return "";
}

// The Debian package of a library that dlopen names as missing, or "".
std::string package_of(const std::string& dl_error) {
  static const struct {
    const char* soname_start;
    const char* package;
  } kLibraries[] = {
      {"libSDL2-2.0.so", "libsdl2-2.0-0"},
      {"libfreetype.so", "libfreetype6"},
      {"libz.so", "zlib1g"},
  };
  for (const auto& lib : kLibraries) {
    // Matching only the start of the soname accepts any version suffix, as in "libSDL2-2.0.so.0".
    if (dl_error.find(lib.soname_start) != std::string::npos)
      return lib.package;
  }
  return "";
}

}  // namespace

bool window_module_wanted(const DisplayEnvironment& env) {
  return env.desktop && !find_module().empty();
}

Display* open_window_module(const DisplayEnvironment& env, std::string* error) {
  std::string path = find_module();
  if (path.empty()) {
    std::string where;
    for (const std::string& dir : module_directories())
      where += (where.empty() ? "" : " or ") + dir;
    *error = std::string("the window display is not installed (no ") +
             kModuleFile + " in " + where + "): install the package " +
             kModulePackage + " (in a build tree, build its target " +
             kModulePackage + ")";
    return nullptr;
  }
  // Never closed: the display lives until the process ends.
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  // RTLD_NOW resolves every function during the load, so an unresolved one is reported here and
  // not at its first call.
  if (!module) {
    // dlerror clears its message once read, so the text is copied for both uses below.
    std::string why = ::dlerror();
    std::string package = package_of(why);
    *error =
        "cannot load the window display " + path + ": " + why + "; install " +
        (package.empty() ? std::string("the package ") + kModulePackage
                         : package + " (" + kModulePackage + " depends on it)");
    return nullptr;
  }
  const char* token =
      static_cast<const char*>(::dlsym(module, kDisplayModuleToken));
  auto open =
      reinterpret_cast<DisplayModuleOpen>(::dlsym(module, kDisplayModuleOpen));
  // The token check must come before open is called, because C++ types cross this boundary and
  // both sides must agree on their layout. A missing symbol counts as a mismatch, and testing
  // token first keeps null out of strcmp.
  if (!token || !open ||
      std::strcmp(token, VURUREDU_DISPLAY_MODULE_BUILD) != 0) {
    *error = path +
             " is the window display of another build of vururedu; "
             "install the package " +
             kModulePackage + " of version " + kDisplayModuleVersion +
             " (in a build tree, build its target " + kModulePackage +
             " again)";
    ::dlclose(module);
    return nullptr;
  }
  return open(env, error);
}

}  // namespace w16
