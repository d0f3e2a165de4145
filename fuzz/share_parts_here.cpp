// share_parts_here.cpp: the sharing of parts for a fuzz target built
// without the reading ahead: every part runs on the calling thread, in
// order, as it does with reading ahead off.
#include <cstddef>
#include <functional>

#include "platform/dos/read_ahead.h"

namespace w16::dosfs {

void share_parts(std::size_t parts,
                 const std::function<void(std::size_t)>& part) {
  for (std::size_t k = 0; k < parts; ++k) part(k);
}

}  // namespace w16::dosfs
