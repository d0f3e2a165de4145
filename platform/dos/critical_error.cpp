// critical_error.cpp: the answer to a directory that cannot be read whole.
#include "platform/dos/critical_error.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host/printable.h"

namespace w16::dosfs {
namespace {

// Built on first call, so it is ready even during static initialisation; an empty function selects
// the exit path.
std::function<void(const std::string&)>& handler() {
  static std::function<void(const std::string&)> h;
  return h;
}

}  // namespace

bool loses_entries(int err) {
  // EIO or EMFILE gives true, while 0 (no error) gives false.
  return err != 0 && err != ENOENT && err != ENOTDIR && err != ELOOP &&
         err != EACCES && err != EPERM;
}

void fail_if_entries_lost(const std::string& host_path,
                          const std::string& entry, int err) {
  if (!loses_entries(err)) return;
  std::string message =
      "Error reading directory " + printable(host_path, kQuotedInput, true);
  if (!entry.empty()) message += " at " + printable(entry);
  message += ": ";
  message += std::strerror(err);
  message += " - Aborting program";
  if (handler()) {
    handler()(message);
    // Building the message or running the handler may have changed errno, and the caller carries
    // on from here to its own failure return.
    errno = err;
    return;
  }
  std::puts(message.c_str());
  // exit, unlike _exit, flushes stdout, so the message gets out even when buffered.
  std::exit(1);
}

void set_critical_error_handler(
    std::function<void(const std::string& message)> h) {
  handler() = std::move(h);
}

}  // namespace w16::dosfs
