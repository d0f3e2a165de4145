// exit_status.h: the process's exit statuses, by name.
#pragma once

namespace w16 {

// The drive dialog ended (or a second copy was refused); --help and
// --version printed.
inline constexpr int kExitDone = 0;
// A write failed: the catalog (the program's fatal write failure), or
// --help and --version on a standard output that cannot be written.
inline constexpr int kExitWriteFailed = 1;
// A platform error: a bad option or environment variable, a directory, a
// script, a log, the instance lock or a display that cannot be had.
inline constexpr int kExitPlatformError = 2;

}  // namespace w16
