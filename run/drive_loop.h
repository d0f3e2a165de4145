// drive_loop.h: the walk over every chosen drive, and the end of the run.
#pragma once

// Walks every chosen drive that exists from its root, C: to Z:, and writes
// the names of each drive's last directory. Stops after the drive whose walk
// found abort_requested set (that drive's names are not written).
void walk_drives();
// Closes the catalog stream. Aborted: deletes the temporary catalog and
// reports WM_BUILDDONE at once. Completed: installs the temporary catalog
// over the catalog file in one step, restores the start drive and directory
// and starts the progress dialog's one-second timer (or reports at once when
// it cannot be started). A failed close or install ends the program with
// exit status 1 and the catalog file unchanged.
void finish_run();
// Sends WM_BUILDDONE to the drive selection dialog and marks the run
// reported. The progress dialog is gone when it returns.
void report_build_done();
