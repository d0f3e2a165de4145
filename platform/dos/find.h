// find.h: what find.cpp offers the rest of the DOS layer besides findfirst
// and findnext of dos.h: the reset of its table of searches.
#pragma once

namespace w16::dosfs {

// Forgets every search (a record of one then finds no more entries).
void forget_searches();

}  // namespace w16::dosfs
