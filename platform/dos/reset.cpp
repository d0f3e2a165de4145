// reset.cpp: the DOS layer's reset, above every module that it resets, so
// that none of them calls up to another.
#include "platform/dos/reset.h"

#include "platform/dos/drives.h"
#include "platform/dos/files.h"
#include "platform/dos/find.h"
#include "platform/dos/listing.h"
#include "platform/dos/read_ahead.h"
#include "platform/dos/stream.h"
#include "platform/host/held_file.h"

namespace w16 {

void reset_drives() {
  close_all_streams();
  dosfs::forget_handles();
  release_all_held();
  dosfs::forget_searches();
  dosfs::forget_all_listings();
  dosfs::stop_read_ahead();
  unmap_all_drives();
}

}  // namespace w16
