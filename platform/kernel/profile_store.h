// profile_store.h: whole-file reads and atomic replacement of profile files
// on the host file system.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace w16::profile {

enum class ReadStatus { kOk, kMissing, kError };

// Reads the regular file `path` whole into *bytes. kMissing when there is no
// such file; kError (with *error set) when it cannot be opened or read or is
// not a regular file. Never blocks on a FIFO or device.
ReadStatus read_whole_file(const std::string& path, std::string* bytes,
                           std::string* error);

// Replaces the contents of `path` so that every reader sees either the old
// file or the new one whole: the bytes go to a new file beside it, which is
// flushed to the disk and renamed over it, then the directory is flushed.
// A symbolic link is followed (to any depth) and its target replaced, so the
// link stays. An existing file keeps its permission bits and, where the
// process may set them, its owner and group; a new file gets 0666 less the
// umask. A file whose owner lacks write permission is not replaced (the DOS
// read-only rule, which holds for root too). Returns false with *error set
// and the file untouched on any failure.
bool replace_file_contents(const std::string& path, std::string_view bytes,
                           std::string* error);

// Creates `path` and its missing parents as directories (0777 less the
// umask; `path` itself `mode` less the umask). Returns false with *error
// set when one cannot be made.
bool make_directories(const std::string& path, std::string* error,
                      mode_t mode = 0777);

}  // namespace w16::profile
