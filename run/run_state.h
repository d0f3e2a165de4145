// run_state.h: the state that one build run shares (build_progress, the
// run's phase, the catalog stream) and the operations that move the run from
// one phase to the next.
#pragma once

#include <cstddef>
#include <cstdint>

#include "catalog/archive_kinds.h"
#include "platform/dos.h"
#include "platform/win16.h"

// Room for a directory's full path as the run keeps it, terminator included;
// a longer one is kept as its drive's root.
inline constexpr int kDirPathSize = 80;
// What the current-directory query may fill during the walk, terminator
// included: the longest full path that a walk reaches is one less.
inline constexpr int kDosPathLimit = 263;
// The temporary catalog's stream buffer.
inline constexpr std::size_t kCatalogBufferSize = 4096;

// One row of archive_kinds as the run counts and shows it.
struct ArchiveProgress {
  std::uint32_t files;          // files handed to the kind's reader
  std::uint32_t members_total;  // members counted from all of them
  char text[20];                // name last shown in the kind's name field
};

// Counters are 32-bit unsigned and shown unsigned.
struct BuildProgress {
  std::uint32_t files_total;  // files met, archives included
  std::uint32_t dirs_total;   // directories entered
  ArchiveProgress archives[ARCHIVE_KINDS];
  char drive_text[2];              // letter of the drive being walked
  char dir_text[kDirPathSize];     // path last shown in field 204
  std::uint16_t abort_requested;   // 1 = the user asked to stop
  std::uint8_t display_suspended;  // nonzero = fields are not updated
  HWND main_dialog;                // the drive selection dialog
  HWND progress_dialog;            // the progress dialog (0 until it exists)
};
extern BuildProgress build_progress;

// Where the one run of the program stands: idle until begin_run; open once
// the temporary catalog is open, until the progress dialog's WM_INITDIALOG;
// walking while walk_drives runs; pausing from its return until WM_BUILDDONE
// has been handled; reported after that, or once begin_run failed. Only the
// operations below move it; everyone else reads it.
enum class RunPhase { idle, open, walking, pausing, reported };
extern RunPhase run_phase;

// The temporary catalog, open from begin_run until finish_run.
extern dos::FILE* catalog_stream;
extern char catalog_buffer[kCatalogBufferSize];
extern std::uint16_t start_drive;
extern char start_dir[kDirPathSize];

// idle -> open: opens the temporary catalog with its buffer and
// saves the start drive and directory. A catalog path without its drive or
// its root is made full first, from the current drive and directories. A
// current directory whose path does not fit start_dir is saved as the root
// of its drive. Returns false, and does nothing else, in any phase but idle;
// when the catalog cannot be opened it returns false with the run reported
// (there is no run to wait for).
bool begin_run();
// open -> walking: the progress dialog `progress` begins the walk. Resets
// the run's counters and abort_requested (the one place that does).
void start_walk(HWND progress);
// walking -> pausing: walk_drives has returned; a Cancel stops nothing now.
void end_walk();
// -> reported: WM_BUILDDONE has been handled.
void mark_reported();
// Cancel of either dialog: while walking, asks the walk to stop. Returns
// whether it did.
bool request_stop();
// The count of the finish notice: files met plus every archive member
// counted.
std::uint32_t finish_count();
// Makes the start drive and directory current again.
void restore_start_dir();

// The full path of the current directory into `path` (kDirPathSize bytes),
// or the root of the current drive when it does not fit.
void save_current_dir(char* path);

// The end of the program after the catalog could not be written or
// installed: prints `reason` as a line on standard output, makes the start
// drive and directory current again and exits with status 1 (the normal end
// of the C++ library, which flushes and closes the open streams). The
// temporary catalog stays on disk; the catalog file is not touched.
[[noreturn]] void end_program_on_write_failure(const char* reason);
