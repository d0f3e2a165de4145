// descriptors.cpp: the process's limit of open descriptors.
#include "platform/host/descriptors.h"

#include <sys/resource.h>

namespace w16 {

std::size_t descriptor_limit() {
  struct rlimit l;
  if (getrlimit(RLIMIT_NOFILE, &l) != 0) return 64;
  return l.rlim_cur == RLIM_INFINITY ? 4096 : std::size_t(l.rlim_cur);
}

}  // namespace w16
