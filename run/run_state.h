// run_state.h: the state that one build run shares (build_progress, the
// catalog stream) and the two operations that frame a run.
#pragma once

#include <cstdint>

#include "platform/dos.h"
#include "platform/win16.h"

// Counters are 32-bit unsigned and shown unsigned.
struct BuildProgress {
  std::uint32_t files_total;        // files met, archives included
  std::uint32_t dirs_total;         // directories entered
  std::uint32_t zip_files;          // .ZIP files handed to the ZIP reader
  std::uint32_t arc_files;          // .ARC files handed to the ARC reader
  std::uint32_t zip_members_total;  // members listed from all ZIP files
  std::uint32_t arc_members_total;  // members read from all ARC files
  char drive_text[2];               // letter of the drive being walked
  char dir_text[80];                // path last shown in field 204
  char zip_text[20];                // name last shown in field 210
  char arc_text[20];                // name last shown in field 212
  std::uint16_t abort_requested;    // 1 = the user asked to stop
  std::uint8_t display_suspended;   // nonzero = fields are not updated
  HWND main_dialog;                 // the drive selection dialog
  HWND progress_dialog;             // the progress dialog (0 until it exists)
};
extern BuildProgress build_progress;

// Where the one run of the program stands: idle until the progress dialog's
// WM_INITDIALOG; walking while walk_drives runs; pausing from its return
// until WM_BUILDDONE has been handled; reported after that.
enum class RunPhase { idle, walking, pausing, reported };
extern RunPhase run_phase;

// The temporary catalog, open from begin_run until finish_run.
extern dos::FILE* catalog_stream;
extern char catalog_buffer[4096];
extern std::uint16_t start_drive;
extern char start_dir[80];

// Opens the temporary catalog with its 4096-byte buffer and saves the start
// drive and directory. A catalog path without its drive or its root is made
// full first, from the current drive and directories. Returns false (and
// does nothing else) when it cannot be opened. A current directory whose path does not fit start_dir is saved
// as the root of its drive.
bool begin_run();
// Makes the start drive and directory current again.
void restore_start_dir();

// The full path of the current directory into `path` (80 bytes), or the root
// of the current drive when it does not fit.
void save_current_dir(char* path);

// The end of the program after the catalog could not be written or
// installed: prints `reason` as a line on standard output, makes the start
// drive and directory current again and exits with status 1 (the normal end
// of the C++ library, which flushes and closes the open streams). The
// temporary catalog stays on disk; the catalog file is not touched.
[[noreturn]] void end_program_on_write_failure(const char* reason);

// The standard reason of end_program_on_write_failure.
inline constexpr const char* WRITE_FAILURE_TEXT =
    "Error writing output file - Aborting program\n";
