// instance.h: the module's single-instance lock, taken by platform/main.cpp
// (and tests) before the program starts. The program never includes this
// file; it sees the lock as its previous-instance handle.
#pragma once

#include <string>

namespace w16 {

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
