// critical_error.cpp: the answer to a directory or a file that cannot be
// read whole.
#include "platform/dos/critical_error.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host/exit_status.h"
#include "platform/host/printable.h"

namespace w16::dosfs {
namespace {

// Built on first call, so it is ready even during static initialisation; an empty function selects
// the exit path.
std::function<void(const std::string&)>& handler() {
  static std::function<void(const std::string&)> h;
  return h;
}

// "Error reading WHAT: WHY - Aborting program", then the end of the
// program (or the test's handler, with errno set to `err`).
void abort_program(std::string message, const char* why, int err) {
  message += ": ";
  message += why;
  message += " - Aborting program";
  if (handler()) {
    handler()(message);
    errno = err;
    return;
  }
  std::puts(message.c_str());
  std::exit(kExitWriteFailed);
}

}  // namespace

bool loses_entries(int err) {
  return err != 0 && err != ENOENT && err != ENOTDIR && err != ELOOP &&
         err != ENXIO && err != ENODEV && err != EACCES && err != EPERM;
}

void fail_if_entries_lost(const std::string& host_path,
                          const std::string& entry, int err) {
  if (!loses_entries(err)) return;
  std::string message =
      "Error reading directory " + printable(host_path, kQuotedInput, true);
  if (!entry.empty()) message += " at " + printable(entry);
  abort_program(std::move(message), std::strerror(err), err);
}

void fail_directory_lost(const std::string& host_path, int err) {
  abort_program(
      "Error reading directory " + printable(host_path, kQuotedInput, true),
      err != 0 ? std::strerror(err) : "another directory stands in its place",
      err != 0 ? err : ENOENT);
}

void fail_file_unreadable(const std::string& host_path, int err) {
  abort_program(
      "Error reading file " + printable(host_path, kQuotedInput, true),
      std::strerror(err), err);
}

void set_critical_error_handler(
    std::function<void(const std::string& message)> h) {
  handler() = std::move(h);
}

}  // namespace w16::dosfs
