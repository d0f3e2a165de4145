// safe_directory.h: whether a directory is one that only its user steers,
// as a place for files that the platform opens by name (the instance lock,
// the settings files), in the manner of ssh's check of a key's directory.
#pragma once

#include <string>

namespace w16 {

// Why the directory `path` (followed if it is a link) is no safe place
// for this process's own files, or "" when it is one: another user may
// write it (group or other write permission without the sticky bit), or
// another user owns it (one that is neither this process's effective user
// nor root). Another user could otherwise plant links or files there that
// this process would open. A directory that cannot be looked at gives
// its reason too.
std::string unsafe_directory(const std::string& path);

}  // namespace w16
