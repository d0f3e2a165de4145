// instance.cpp: the module's single-instance lock (host.h
// previous_instance_running). The lock is an exclusive flock on
// PLATFORM_DIR/MODULE.LCK held by an open descriptor until the process ends,
// so the kernel drops it with the process and a crash leaves none behind.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>

#include "platform/kernel/kernel.h"

namespace w16 {

bool previous_instance_running(const std::string& platform_dir,
                               const std::string& module_name) {
  // One descriptor per lock file for the life of the process: taking the
  // same lock again from this process finds it held by ourselves. A forked
  // child inherits the record but is another process: it asks afresh.
  static std::map<std::string, pid_t> held;
  std::string path = platform_dir + "/" + module_name + ".LCK";
  if (auto it = held.find(path); it != held.end() && it->second == getpid()) {
    return false;
  }
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;  // no lock to be had: nothing shows another copy
  int r;
  do {
    r = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
    bool busy = errno == EWOULDBLOCK;
    ::close(fd);
    return busy;
  }
  held[path] = getpid();
  return false;
}

}  // namespace w16
