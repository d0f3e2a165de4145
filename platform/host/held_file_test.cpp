#include "platform/host/held_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "testing/temp_tree.h"

namespace w16 {
namespace {

class HeldFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_fd = ::open(tree.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dir_fd, 0);
  }
  void TearDown() override {
    release_all_held();
    ::close(dir_fd);
  }
  bool exists(const std::string& name) {
    struct stat st;
    return ::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  }

  testing_support::TempTree tree;
  int dir_fd = -1;
};

// What stands at the name decides whether it may go: only a regular file,
// writable by its owner, that no live writer holds.
TEST_F(HeldFileTest, OnlyAnUnheldWritableFileIsALeftover) {
  const struct {
    const char* what;
    int expected_errno;  // 0: the name is free afterwards
    bool stays;
  } cases[] = {
      {"nothing there", 0, false},
      {"an unlocked file", 0, false},
      {"a file a live writer holds", EBUSY, true},
      {"a read-only file", EACCES, true},
      {"a directory", EACCES, true},
      {"a symbolic link", ELOOP, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string what = c.what;
    const std::string name = "X" + std::to_string(&c - cases);
    int holder = -1;
    if (what == "an unlocked file" || what == "a read-only file") {
      tree.write(name, "old");
      if (what == "a read-only file") {
        ASSERT_EQ(::chmod((tree / name).c_str(), 0444), 0);
      }
    } else if (what == "a file a live writer holds") {
      tree.write(name, "live");
      holder = ::open((tree / name).c_str(), O_WRONLY | O_CLOEXEC);
      ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    } else if (what == "a directory") {
      tree.dir(name);
    } else if (what == "a symbolic link") {
      ASSERT_EQ(::symlink("elsewhere", (tree / name).c_str()), 0);
    }
    errno = 0;
    const int rc = remove_leftover(dir_fd, name);
    EXPECT_EQ(rc, c.expected_errno == 0 ? 0 : -1);
    if (c.expected_errno != 0) {
      EXPECT_EQ(errno, c.expected_errno);
    }
    EXPECT_EQ(exists(name), c.stays);
    if (holder >= 0) ::close(holder);
  }
}

// A new file takes the place of a leftover that is a hard link: the other
// name keeps its bytes, and the new file is locked against other writers.
TEST_F(HeldFileTest, ANewFileReplacesAHardLinkAndIsHeld) {
  tree.write("OTHER", "someone's data");
  ASSERT_EQ(::link((tree / "OTHER").c_str(), (tree / "NEW").c_str()), 0);
  struct stat st;
  int fd = create_held(dir_fd, "NEW", 0600, &st);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  EXPECT_EQ(st.st_size, 0);
  EXPECT_EQ(st.st_nlink, 1u);
  EXPECT_EQ(tree.read("OTHER"), "someone's data");
  ASSERT_TRUE(keep_held("key", fd, st));
  ::close(fd);  // the held copy keeps the lock
  struct stat other;
  EXPECT_EQ(create_held(dir_fd, "NEW", 0600, &other), -1);
  EXPECT_EQ(errno, EBUSY);
  EXPECT_TRUE(held_still_named("key", dir_fd, "NEW"));

  ASSERT_EQ(::write(held_fd("key"), "new", 3), 3);
  ASSERT_EQ(install_held(held_fd("key"), dir_fd, "NEW", dir_fd, "OTHER",
                         /*replace=*/false),
            -1);
  EXPECT_EQ(errno, EEXIST);
  ASSERT_EQ(install_held(held_fd("key"), dir_fd, "NEW", dir_fd, "OTHER",
                         /*replace=*/true),
            0);
  EXPECT_EQ(tree.read("OTHER"), "new");
  EXPECT_FALSE(exists("NEW"));
  EXPECT_FALSE(held_still_named("key", dir_fd, "NEW"));
}

}  // namespace
}  // namespace w16
