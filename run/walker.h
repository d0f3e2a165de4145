// walker.h: the depth-first directory walker.
#pragma once

#include "platform/dos.h"
#include "platform/win16.h"

// Code 1: entered the directory `path`; code 2: finished the subdirectory
// `path` and back in its parent. Nonzero result: stop.
using DirectoryCallback = INT16 (*)(INT16 code, const char* path);
// One file of the current directory. Nonzero result: stop.
using FileCallback = INT16 (*)(find_record* entry);

// Walks the current directory and everything below it; see the .cpp for the
// order. Returns 0 when the walk ended (or abort_requested stopped it), else
// the nonzero status of the callback that stopped it. The directory current
// at the call is current again on return.
INT16 walk_tree(DirectoryCallback on_dir, FileCallback on_entry,
                const char* pattern);
