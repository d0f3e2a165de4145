// kernel.h: KERNEL's own set-up calls, for platform/main.cpp and tests: the
// Windows directory and the single-instance lock. The program never
// includes this file.
#pragma once

#include <string>

namespace w16 {

// The Windows directory: where profile files named by a bare name live.
void set_windows_directory(const std::string& path);
const std::string& windows_directory();
// Takes the module's single-instance lock in `platform_dir` (an exclusive
// flock on a lock file, held until the process ends). Returns true when
// another process holds it already (a previous instance is running).
bool previous_instance_running(const std::string& platform_dir,
                               const std::string& module_name);

}  // namespace w16
