// tty_restore.cpp: the terminal given back on every end, signals included.
#include "platform/display/tty/tty_restore.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace w16::tty_restore {

namespace {

// The signals that end the program and so must give the terminal back
// first: those a person sends, and those of a crash (so that a fault does not
// leave the terminal unusable; the default action, a core dump, follows).
constexpr int kSignals[] = {SIGINT,  SIGTERM, SIGHUP, SIGQUIT, SIGABRT,
                            SIGSEGV, SIGBUS,  SIGFPE, SIGILL};
constexpr std::size_t kSignalCount = std::size(kSignals);

// What a signal handler needs, kept where it can reach it without locks or
// allocation.
struct State {
  int tty_fd = -1;
  termios modes{};
  bool have_modes = false;
  char reset[256] = {};
  std::size_t reset_length = 0;
  int saved_fd[3] = {-1, -1, -1};     // the real descriptors 1 and 2
  int captured_fd[3] = {-1, -1, -1};  // their temporary files
  struct sigaction old_actions[kSignalCount] = {};
  bool armed = false;            // the handlers are installed
  std::atomic<bool> done{true};  // nothing (more) to give back
};
State g_state;

// Copies a captured file to the real descriptor (async-signal-safe).
void replay(int captured, int real) {
  if (captured < 0 || real < 0) return;
  char buffer[4096];
  off_t at = 0;
  for (;;) {
    ssize_t n = pread(captured, buffer, sizeof buffer, at);
    if (n <= 0) break;
    at += n;
    for (ssize_t written = 0; written < n;) {
      ssize_t w = write(real, buffer + written, n - written);
      if (w <= 0) return;
      written += w;
    }
  }
}

void on_signal(int sig) {
  if (!g_state.done.exchange(true)) {
    if (g_state.tty_fd >= 0) {
      ssize_t ignored =
          write(g_state.tty_fd, g_state.reset, g_state.reset_length);
      (void)ignored;
      if (g_state.have_modes)
        tcsetattr(g_state.tty_fd, TCSANOW, &g_state.modes);
    }
    give_back_output();
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

// A file in memory, so that what is printed while the dialogs are up (the
// fatal write message among it) is kept whatever the temporary directory
// is: missing, full or unwritable. Only where the kernel has no memory
// files is one made (and unlinked at once) in `dir`.
int open_capture(const std::string& dir, const char* kind) {
  std::string name = std::string("vururedu-") + kind;
  int fd = memfd_create(name.c_str(), MFD_CLOEXEC);
  if (fd >= 0) return fd;
  std::string path = dir + "/" + name + "-XXXXXX";
  fd = mkostemp(path.data(), O_CLOEXEC);
  if (fd >= 0) unlink(path.c_str());
  return fd;
}

}  // namespace

void save_modes(int tty_fd) {
  g_state.tty_fd = tty_fd;
  g_state.have_modes = tcgetattr(tty_fd, &g_state.modes) == 0;
}

void arm(const std::string& reset, const std::string& temp_dir) {
  std::size_t length = std::min(reset.size(), sizeof g_state.reset);
  std::memcpy(g_state.reset, reset.data(), length);
  g_state.reset_length = length;

  std::fflush(stdout);
  std::fflush(stderr);
  for (int fd : {1, 2}) {
    if (fd == 2 && !isatty(2)) continue;  // a redirected stderr keeps going
    int capture = open_capture(temp_dir, fd == 1 ? "stdout" : "stderr");
    int saved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (capture < 0 || saved < 0) {
      if (capture >= 0) close(capture);
      if (saved >= 0) close(saved);
      continue;
    }
    g_state.saved_fd[fd] = saved;
    g_state.captured_fd[fd] = capture;
    dup2(capture, fd);
  }

  g_state.done = false;
  g_state.armed = true;
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    sigaction(kSignals[i], nullptr, &g_state.old_actions[i]);
    if (g_state.old_actions[i].sa_handler != SIG_IGN)
      sigaction(kSignals[i], &action, nullptr);
  }
}

bool disarm() {
  // Signals that arrive from here on find the terminal given back already.
  bool already = g_state.done.exchange(true);
  if (g_state.armed) {
    for (std::size_t i = 0; i < kSignalCount; ++i)
      sigaction(kSignals[i], &g_state.old_actions[i], nullptr);
    g_state.armed = false;
  }
  g_state.tty_fd = -1;
  return !already;
}

void give_back_output() {
  for (int fd : {1, 2}) {
    if (g_state.saved_fd[fd] < 0) continue;
    dup2(g_state.saved_fd[fd], fd);
    replay(g_state.captured_fd[fd], fd);
    close(g_state.saved_fd[fd]);
    close(g_state.captured_fd[fd]);
    g_state.saved_fd[fd] = g_state.captured_fd[fd] = -1;
  }
}

}  // namespace w16::tty_restore
