// test_support.h: temporary host trees for the DOS service tests, each
// mapped as drive C: with every platform table forgotten before and after.
#pragma once

#include <fcntl.h>
#include <ftw.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/host.h"

namespace w16::dosfs::testing {

inline int remove_entry(const char* path, const struct stat*, int,
                        struct FTW*) {
  ::chmod(path, 0700);  // an unreadable directory must still go
  return ::remove(path);
}

// A directory under /tmp, removed with everything in it at the end.
class TempTree {
 public:
  TempTree() {
    char tmpl[] = "/tmp/w16dos.XXXXXX";
    const char* made = ::mkdtemp(tmpl);
    root_ = made ? made : "";
  }
  ~TempTree() {
    if (root_.empty()) return;
    // Make every directory searchable again before the depth-first removal.
    std::string cmd = "chmod -R u+rwx '" + root_ + "' 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) {
    }
    ::nftw(root_.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
  }
  const std::string& root() const { return root_; }
  std::string path(const std::string& rel) const { return root_ + "/" + rel; }

  void dir(const std::string& rel) const {
    std::string p = root_;
    std::stringstream parts(rel);
    for (std::string part; std::getline(parts, part, '/');) {
      p += "/" + part;
      ::mkdir(p.c_str(), 0755);
    }
  }
  void file(const std::string& rel, const std::string& content = "") const {
    std::ofstream(path(rel), std::ios::binary) << content;
  }
  // Sets the change stamps of the directory `rel` an hour back, as a tree
  // left alone for a while has them (a listing is shared only then).
  void age(const std::string& rel = "") const {
    struct timespec t[2];
    clock_gettime(CLOCK_REALTIME, &t[0]);
    t[0].tv_sec -= 3600;
    t[1] = t[0];
    ::utimensat(AT_FDCWD, (rel.empty() ? root_ : path(rel)).c_str(), t, 0);
  }

 private:
  std::string root_;
};

// Mounts a small tmpfs at `path` when run as root and unmounts it at the
// end, also after a failed assertion. mounted() is false when it could not.
class SmallTmpfs {
 public:
  explicit SmallTmpfs(const std::string& path) : path_(path) {
    mounted_ = ::geteuid() == 0 &&
               ::mount("tmpfs", path.c_str(), "tmpfs", 0, "size=64k") == 0;
  }
  ~SmallTmpfs() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }

 private:
  std::string path_;
  bool mounted_ = false;
};

inline std::string read_host(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Forgets every platform table and maps C: to a fresh tree.
class DosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w16::reset_drives();
    w16::fail_writes_after(-1);
    std::string error;
    ASSERT_TRUE(w16::map_drive('C', tree.root(), &error)) << error;
  }
  void TearDown() override {
    w16::reset_drives();
    w16::fail_writes_after(-1);
  }
  TempTree tree;
};

}  // namespace w16::dosfs::testing
