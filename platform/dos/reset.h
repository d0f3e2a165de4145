// reset.h: the DOS layer put back as it is at start, for tests and
// benchmarks that map drives afresh (the program never includes this file).
#pragma once

namespace w16 {

// Forgets every stream, open file, held file, search, listing and mapping,
// and stops the reading ahead; the current drive becomes C: (or the lowest
// mapped drive once one is mapped).
void reset_drives();

}  // namespace w16
