// critical_error.h: the DOS critical error of a directory or a file that
// cannot be read whole. DOS hands such an error to its critical-error
// handler (Abort, Retry, Fail); this platform answers Abort for the
// program: a walk that went on would write a catalog with part of a drive
// missing and report it finished. So the program ends as a failed catalog
// write ends it: the message on standard output, where its own fatal write
// message goes, and exit status 1. Nothing is installed, so the previous
// catalog stays.
//
// Which errors are critical:
// - entering or reading a directory, or looking at one of its entries:
//   everything but "not there" and "not allowed" (loses_entries);
// - reaching again a directory of a drive's current path (the root
//   included) that was reached before: every error, and a name that shows
//   another directory now (the directory was renamed, moved or removed, or
//   may no longer be read: what the walk has not read of it would be lost);
// - the root of a drive that cannot be listed for the walk: every error;
// - opening a file to read it: as for a directory (loses_entries);
//   reading it: every error.
#pragma once

#include <functional>
#include <string>

namespace w16::dosfs {

// Whether an error met while a directory is read or entered, or a file is
// opened, loses part of the drive: everything but "not there" (ENOENT,
// ENOTDIR, ELOOP: gone or changed since it was listed; ENXIO, ENODEV: a
// socket or a device of no device at the name now) and "not allowed"
// (EACCES, EPERM), which a walk passes over as it always has.
bool loses_entries(int err);

// When `err` loses entries: reports it, met at `entry` ("" for the
// directory itself) of the directory `host_path`, and ends the program
// with status 1. Does nothing for any other error (errno stays as it is).
void fail_if_entries_lost(const std::string& host_path,
                          const std::string& entry, int err);

// Reports the directory `host_path` that cannot be read at all (`err`), or
// that is not the directory it was (`err` 0), and ends the program with
// status 1.
void fail_directory_lost(const std::string& host_path, int err);

// Reports the file `host_path` that cannot be read (`err`) and ends the
// program with status 1.
void fail_file_unreadable(const std::string& host_path, int err);

// For tests: `handler` gets the message instead, and the call that met the
// error then fails as for a directory that cannot be read (nullptr:
// the platform's own handling again).
void set_critical_error_handler(
    std::function<void(const std::string& message)> handler);

}  // namespace w16::dosfs
