// drive_loop.h: the walk over every chosen drive, and the end of the run.
#pragma once

// Walks every chosen drive that exists from its root, C: to Z:.
void walk_drives();
// Closes the catalog stream; discards it (aborted) or installs it as the
// catalog file (completed); reports WM_BUILDDONE.
void finish_run();
