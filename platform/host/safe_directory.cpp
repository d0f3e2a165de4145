// safe_directory.cpp: the ownership and permission check of a directory.
#include "platform/host/safe_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/host/printable.h"

namespace w16 {

// Looks at the directory once and returns the first reason found, write permission before
// ownership; an empty string means both tests passed.
std::string unsafe_directory(const std::string& path) {
  const std::string shown = printable(path, kQuotedInput, true);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    return shown + ": " + std::strerror(errno);
  }
  // Mode 1777 passes, since the sticky bit keeps ordinary users from removing or renaming others'
  // files; 0775 is refused.
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (st.st_mode & S_ISVTX) == 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", unsigned(st.st_mode & 07777));
    return shown + " may be written by other users (mode " + mode + ")";
  }
  const uid_t me = ::geteuid();
  // Root as owner passes, since root could write here whoever owned it.
  if (st.st_uid != me && st.st_uid != 0) {
    return shown + " is owned by another user (uid " +
           std::to_string(st.st_uid) + ")";
  }
  return "";
}

}  // namespace w16
