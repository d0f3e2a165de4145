// kernel.h: KERNEL's own set-up calls, for platform/main.cpp and tests: the
// Windows directory and the single-instance lock. The program never
// includes this file.
#pragma once

#include <string>

namespace w16 {

// The Windows directory: where profile files named by a bare name live.
void set_windows_directory(const std::string& path);
const std::string& windows_directory();
// The module's single-instance lock, in `platform_dir` (an exclusive flock
// on MODULE.LCK, held until the process ends).
enum class InstanceLock {
  kTaken,          // this process holds it (also when asked again)
  kHeldByAnother,  // another process holds it: a previous instance runs
  kFailed,         // no lock to be had: *error names the file and reason
};
InstanceLock take_instance_lock(const std::string& platform_dir,
                                const std::string& module_name,
                                std::string* error);

}  // namespace w16
