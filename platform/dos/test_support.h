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

#include "platform/dos/drives.h"
#include "platform/dos/reset.h"
#include "platform/host/write_budget.h"
#include "testing/temp_tree.h"

namespace w16::dosfs::testing {

// A directory under /tmp, removed with everything in it at the end, with
// the DOS tests' names for its calls.
class TempTree : public testing_support::TempTree {
 public:
  using testing_support::TempTree::path;
  const std::string& root() const { return path(); }
  std::string path(const std::string& rel) const { return *this / rel; }
  void file(const std::string& rel, const std::string& content = "") const {
    write(rel, content);
  }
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
