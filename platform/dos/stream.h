// stream.h: the catalog streams' end, for platform/main.cpp and tests (the
// program never includes this file; it sees the streams through dos.h).
#pragma once

namespace w16 {

// Flushes and closes every open stream (the program's normal end does this).
void close_all_streams();

}  // namespace w16
