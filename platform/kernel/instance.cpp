// instance.cpp: the module's single-instance lock (instance.h
// take_instance_lock). The lock is an exclusive flock on
// PLATFORM_DIR/MODULE.LCK held by an open descriptor until the process ends,
// so the kernel drops it with the process and a crash leaves none behind.
#include "platform/kernel/instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>

#include "platform/host/printable.h"

namespace w16 {

InstanceLock take_instance_lock(const std::string& platform_dir,
                                const std::string& module_name,
                                std::string* error) {
  // One descriptor per lock file for the life of the process: taking the
  // same lock again from this process finds it held by ourselves. A forked
  // child inherits the record but is another process: it asks afresh.
  static std::map<std::string, pid_t> held;
  std::string path = platform_dir + "/" + module_name + ".LCK";
  if (auto it = held.find(path); it != held.end() && it->second == getpid()) {
    return InstanceLock::kTaken;
  }
  auto failed = [&](const std::string& why) {
    if (error)
      *error = "cannot take the instance lock " +
               printable(path, kQuotedInput, true) + ": " + why;
    return InstanceLock::kFailed;
  };
  // Never through a link: the lock file is made here, and a link would let
  // it be made (or locked) anywhere.
  int fd = ::open(
      path.c_str(),
      O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
  if (fd < 0) return failed(std::strerror(errno));
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return failed("not a regular file");
  }
  // One that another user made (a shared sticky directory) could be held
  // by that user for ever: it says nothing of a copy of this program.
  if (st.st_uid != ::geteuid() && st.st_uid != 0) {
    ::close(fd);
    return failed("owned by another user (uid " + std::to_string(st.st_uid) +
                  ")");
  }
  int r;
  do {
    r = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
    int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return InstanceLock::kHeldByAnother;
    return failed(std::strerror(err));
  }
  held[path] = getpid();
  return InstanceLock::kTaken;
}

}  // namespace w16
