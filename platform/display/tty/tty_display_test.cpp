// Tests of opening the terminal display where there is no terminal. (The
// display on a real terminal is tested whole, in tmux: tests/tty_tmux_test.)
#include "platform/display/tty/tty_display.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace w16 {
namespace {

// Runs `body` in a child process that has no controlling terminal; returns
// its exit status.
template <typename Body>
int without_terminal(Body body) {
  pid_t child = fork();
  if (child == 0) {
    setsid();  // a new session: /dev/tty names nothing now
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

TEST(TtyDisplayTest, NoTerminalIsAnErrorThatLeavesStandardOutputAlone) {
  int status = without_terminal([] {
    struct stat before, after;
    fstat(1, &before);
    std::string error;
    std::unique_ptr<Display> display =
        make_tty_display(DisplayEnvironment{}, &error);
    fstat(1, &after);
    if (display) return 1;
    if (error.find("cannot open the terminal") == std::string::npos) return 2;
    if (before.st_ino != after.st_ino || before.st_dev != after.st_dev)
      return 3;
    // Failing once does not hold the display as open.
    display = make_tty_display(DisplayEnvironment{}, &error);
    if (error.find("open already") != std::string::npos) return 4;
    return 0;
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace w16
