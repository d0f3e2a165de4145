// Tests of the single-instance lock: another process holding it shows a
// previous instance; the lock goes with the process that held it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/kernel/kernel.h"

namespace {

// Runs previous_instance_running in a child process; its answer is the
// child's exit status (1 = running, 0 = not).
int ask_in_child(const std::string& dir, const std::string& module) {
  pid_t pid = fork();
  if (pid == 0) _exit(w16::previous_instance_running(dir, module) ? 1 : 0);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class InstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/instance_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string dir_;
};

TEST_F(InstanceTest, SecondProcessSeesTheFirstAndTheLockGoesWithIt) {
  // A child that takes the lock and exits leaves it free.
  EXPECT_EQ(ask_in_child(dir_, "MODA"), 0);
  EXPECT_EQ(ask_in_child(dir_, "MODA"), 0);
  // This process takes it (and holds it to its end): children now see a
  // previous instance; asking again in this process does not.
  EXPECT_FALSE(w16::previous_instance_running(dir_, "MODA"));
  EXPECT_FALSE(w16::previous_instance_running(dir_, "MODA"));
  EXPECT_EQ(ask_in_child(dir_, "MODA"), 1);
  // Another module has its own lock.
  EXPECT_EQ(ask_in_child(dir_, "MODB"), 0);
}

TEST_F(InstanceTest, MissingDirectoryMeansNoPreviousInstance) {
  EXPECT_EQ(ask_in_child(dir_ + "/missing", "MODA"), 0);
}

}  // namespace
