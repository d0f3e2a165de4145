// descriptors.h: how many files this process may have open.
#pragma once

#include <cstddef>

namespace w16 {

// The process's limit of open descriptors (its soft RLIMIT_NOFILE; 4096
// when it has none, 64 when it cannot be had), as it is now.
std::size_t descriptor_limit();

}  // namespace w16
