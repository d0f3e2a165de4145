// Tests of the single-instance lock: another process holding it shows a
// previous instance; the lock goes with the process that held it; a lock
// that cannot be had is a failure, never "no other copy".
#include "platform/kernel/instance.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "testing/temp_tree.h"

namespace {

using w16::InstanceLock;

// Takes the lock in a child process; its answer is the child's exit status
// (0 taken, 1 held by another, 2 failed).
int ask_in_child(const std::string& dir, const std::string& module) {
  pid_t pid = fork();
  if (pid == 0) {
    std::string error;
    _exit(static_cast<int>(w16::take_instance_lock(dir, module, &error)));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class InstanceTest : public ::testing::Test {
 protected:
  testing_support::TempTree tree_;
  const std::string dir_ = tree_.path();
};

TEST_F(InstanceTest, SecondProcessSeesTheFirstAndTheLockGoesWithIt) {
  // A child that takes the lock and exits leaves it free.
  EXPECT_EQ(ask_in_child(dir_, "MODA"), 0);
  EXPECT_EQ(ask_in_child(dir_, "MODA"), 0);
  // This process takes it (and holds it to its end): children now see a
  // previous instance; asking again in this process does not.
  std::string error;
  EXPECT_EQ(w16::take_instance_lock(dir_, "MODA", &error),
            InstanceLock::kTaken);
  EXPECT_EQ(w16::take_instance_lock(dir_, "MODA", &error),
            InstanceLock::kTaken);
  EXPECT_EQ(ask_in_child(dir_, "MODA"), 1);
  // Another module has its own lock.
  EXPECT_EQ(ask_in_child(dir_, "MODB"), 0);
}

TEST_F(InstanceTest, ALockThatCannotBeHadFailsAndSaysWhy) {
  // A missing directory, and a link at the lock file (to a file that would
  // be made, and to one that exists): no lock, and nothing made.
  const std::string outside = dir_ + "/outside";
  ASSERT_EQ(symlink(outside.c_str(), (dir_ + "/MODB.LCK").c_str()), 0);
  ASSERT_EQ(std::system(("touch '" + dir_ + "/real'").c_str()), 0);
  ASSERT_EQ(symlink((dir_ + "/real").c_str(), (dir_ + "/MODC.LCK").c_str()), 0);
  // Another user's lock file (as in a shared sticky directory), which
  // only root can plant here.
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(std::system(("touch '" + dir_ + "/MODD.LCK'").c_str()), 0);
    ASSERT_EQ(chown((dir_ + "/MODD.LCK").c_str(), 65534, -1), 0);
  }
  struct Case {
    std::string dir, module, reason;
  } cases[] = {{dir_ + "/missing", "MODA", "No such file or directory"},
               {dir_, "MODB", "Too many levels of symbolic links"},
               {dir_, "MODC", "Too many levels of symbolic links"},
               {dir_, "MODD", "owned by another user (uid 65534)"}};
  for (const Case& c : cases) {
    if (c.module == "MODD" && !root) continue;
    std::string error;
    EXPECT_EQ(w16::take_instance_lock(c.dir, c.module, &error),
              InstanceLock::kFailed)
        << c.module;
    EXPECT_EQ(error, "cannot take the instance lock " + c.dir + "/" + c.module +
                         ".LCK: " + c.reason);
  }
  struct stat st;
  EXPECT_NE(lstat(outside.c_str(), &st), 0);
  EXPECT_NE(lstat((dir_ + "/missing").c_str(), &st), 0);
}

}  // namespace
