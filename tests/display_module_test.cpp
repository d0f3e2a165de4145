// The window display as a module of its own: a terminal or headless run
// maps neither SDL2 nor FreeType (read from /proc/PID/maps while its drive
// dialog is up), and where the module cannot be used, --display window is
// one line naming what to install, with status 2, while the default falls
// back to the displays that are there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "testing/program_run.h"
#ifdef VURUREDU_WINDOW_DISPLAY
#include "platform/display/common/display_module_token.h"
#endif

extern char** environ;

namespace whole_program {
namespace {

// The environment of this process without the variables that choose a
// display or a platform directory, plus `extra`.
std::vector<std::string> environment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    if (entry.rfind("W16_", 0) == 0 || entry.rfind("DISPLAY=", 0) == 0 ||
        entry.rfind("WAYLAND_DISPLAY=", 0) == 0 || entry.rfind("TERM=", 0) == 0)
      continue;
    env.push_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// The program started with `args` and `env`, either on a terminal of its
// own (a pseudo-terminal, which is then its controlling terminal) or with
// /dev/null for input and output; stderr goes to `err_path` either way, or
// to `err_fd` when one is given. Ends it with SIGKILL when the test is done
// with it.
class Running {
 public:
  Running(const std::vector<std::string>& args,
          const std::vector<std::string>& env, bool on_terminal,
          const std::string& err_path, int err_fd = -1) {
    std::vector<std::string> a = args, e = env;
    std::vector<char*> argv, envp;
    for (auto& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    for (auto& s : e) envp.push_back(s.data());
    envp.push_back(nullptr);
    if (on_terminal) {
      winsize size{};
      size.ws_row = 40;
      size.ws_col = 120;
      pid_ = ::forkpty(&terminal_, nullptr, nullptr, &size);
    } else {
      pid_ = ::fork();
    }
    if (pid_ == 0) {
      if (!on_terminal) {
        int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
      }
      int err = err_fd >= 0 ? err_fd
                            : ::open(err_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(err, 2);
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
  }
  ~Running() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (terminal_ >= 0) ::close(terminal_);
  }
  pid_t pid() const { return pid_; }
  int terminal() const { return terminal_; }
  // Waits for it to end; its exit status, or -1 when a signal ended it.
  int wait() {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    ended_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Whether it has ended (reaped here).
  bool ended() {
    if (!ended_ && ::waitpid(pid_, nullptr, WNOHANG) == pid_) ended_ = true;
    return ended_;
  }

 private:
  pid_t pid_ = -1;
  int terminal_ = -1;
  bool ended_ = false;
};

// Reads the --log FIFO `log` until a line holds `text`, draining the
// program's terminal meanwhile so that it never blocks on a full one. False
// when the program ends first (or after a minute, so a broken build fails
// instead of hanging).
bool wait_for_log_line(Running& program, int log, const std::string& text,
                       std::string* seen) {
  char buffer[4096];
  for (int rounds = 0; rounds < 600; ++rounds) {
    pollfd fds[2] = {{log, POLLIN, 0}, {program.terminal(), POLLIN, 0}};
    ::poll(fds, program.terminal() >= 0 ? 2 : 1, 100);
    if (fds[0].revents & POLLIN) {
      ssize_t n = ::read(log, buffer, sizeof buffer);
      if (n > 0) seen->append(buffer, static_cast<std::size_t>(n));
      if (seen->find(text) != std::string::npos) return true;
    }
    if (program.terminal() >= 0 && (fds[1].revents & POLLIN))
      (void)!::read(program.terminal(), buffer, sizeof buffer);
    if (program.ended()) return false;
  }
  return false;
}

class DisplayModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    make_dirs(dir.path() + "/w16");
    make_dirs(dir.path() + "/c");
  }
  std::vector<std::string> args(const std::string& program,
                                const std::vector<std::string>& more) {
    std::vector<std::string> a = {program, "--drive", "C=" + dir.path() + "/c",
                                  "--windows-dir", dir.path() + "/w16"};
    a.insert(a.end(), more.begin(), more.end());
    return a;
  }
  TempDir dir;
};

TEST_F(DisplayModuleTest, TerminalAndHeadlessRunsMapNeitherSdlNorFreetype) {
  const std::string fifo = dir.path() + "/log";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
  // The drive dialog stays up until the test has read the maps; the log
  // line says it is shown. On the terminal the script waits ten minutes;
  // headless, where that takes no time, the run is held at its message
  // that the script is used up, on a stderr that is a full pipe.
  write_file(dir.path() + "/script", "wait 600000\n");
  struct Case {
    const char* display;
    bool on_terminal;
  };
  for (const Case& c : {Case{"headless", false}, Case{"tty", true}}) {
    SCOPED_TRACE(c.display);
    int held[2] = {-1, -1};
    if (!c.on_terminal) {
      ASSERT_GE(full_pipe(held), 0);
    }
    Running program(
        args(VURUREDU_BINARY, {"--display", c.display, "--input",
                               dir.path() + "/script", "--log", fifo}),
        environment(
            {"W16_HOME=" + dir.path() + "/w16", "TERM=xterm", "DISPLAY=:0"}),
        c.on_terminal, dir.path() + "/err", held[1]);
    if (held[1] >= 0) ::close(held[1]);
    ASSERT_GT(program.pid(), 0);
    int log = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(log, 0);
    std::string seen;
    bool shown = wait_for_log_line(program, log, "show DIALOGDRIVES", &seen);
    std::string maps =
        read_file("/proc/" + std::to_string(program.pid()) + "/maps");
    ::close(log);
    if (held[0] >= 0) ::close(held[0]);
    ASSERT_TRUE(shown) << "log: " << seen
                       << "\nstderr: " << read_file(dir.path() + "/err");
    EXPECT_NE(maps.find("libc.so"), std::string::npos) << maps;
    for (const char* library : {"libSDL2", "libfreetype", "vururedu-window"})
      EXPECT_EQ(maps.find(library), std::string::npos) << library << "\n"
                                                       << maps;
  }
}

#ifdef VURUREDU_WINDOW_DISPLAY

std::string directory_of(const std::string& path) {
  return path.substr(0, path.rfind('/'));
}

// Bytes of `path` with every `from` replaced by `to` (of the same length).
std::string patched(const std::string& path, const std::string& from,
                    const std::string& to) {
  std::string bytes = read_file(path);
  EXPECT_EQ(from.size(), to.size());
  std::size_t count = 0;
  for (std::size_t at = 0; (at = bytes.find(from, at)) != std::string::npos;
       at += to.size(), ++count)
    bytes.replace(at, from.size(), to);
  EXPECT_GT(count, 0u) << from << " is not in " << path;
  return bytes;
}

// A copy of the program in a directory of its own, with `module` (the
// bytes of a vururedu-window.so, or none) beside it.
std::string program_copy(const std::string& dir, const std::string* module) {
  make_dirs(dir);
  const std::string program = dir + "/vururedu";
  write_file(program, read_file(VURUREDU_BINARY));
  ::chmod(program.c_str(), 0755);
  if (module) write_file(dir + "/vururedu-window.so", *module);
  return program;
}

TEST_F(DisplayModuleTest,
       AWindowThatCannotBeLoadedIsOneLineNamingWhatToInstall) {
  // The installed library directory must not hold a module, or the copies
  // below would find it there.
  struct stat st;
  if (::stat(VURUREDU_MODULE_DIR "/vururedu-window.so", &st) == 0)
    GTEST_SKIP() << "a window module is installed in " VURUREDU_MODULE_DIR;

  const std::string module_path =
      directory_of(VURUREDU_BINARY) + "/vururedu-window.so";
  const std::string token = VURUREDU_DISPLAY_MODULE_BUILD;
  const std::string missing_sdl =
      patched(module_path, "libSDL2-2.0.so.0", "libSDL2-2.0.so.X");
  const std::string other_build =
      patched(module_path, token, std::string(token.size(), '0'));
  const std::string not_a_module = "this is no shared object\n";
  struct Case {
    const char* what;
    const std::string* module;
    std::vector<std::string> expected;  // parts of the one line
  };
  const Case cases[] = {
      {"no module",
       nullptr,
       {"window display is not installed", "vururedu-window.so",
        "install the package vururedu-window"}},
      {"a library missing",
       &missing_sdl,
       {"libSDL2-2.0.so.X", "install libsdl2-2.0-0 (vururedu-window depends"}},
      {"another build",
       &other_build,
       {"of another build", "install the package vururedu-window of version"}},
      {"not a module",
       &not_a_module,
       {"cannot load the window display",
        "install the package vururedu-window"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string copy_dir = dir.path() + "/copy" + std::to_string(++n);
    const std::string program = program_copy(copy_dir, c.module);
    Running run(args(program, {"--display", "window"}),
                environment({"W16_HOME=" + dir.path() + "/w16", "DISPLAY=:0"}),
                false, copy_dir + "/err");
    const int status = run.wait();
    const std::string err = read_file(copy_dir + "/err");
    EXPECT_EQ(status, 2) << err;
    EXPECT_EQ(err.rfind("vururedu: ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    for (const std::string& part : c.expected)
      EXPECT_NE(err.find(part), std::string::npos) << part << " in: " << err;
    // The drive dialog never came: nothing was saved.
    EXPECT_FALSE(file_exists(dir.path() + "/w16/DAVUZOZO.INI"));
  }

  // Picked by default (a desktop, no terminal) and not installed: the run
  // goes on headless, as in a program built without the window display.
  const std::string program = program_copy(dir.path() + "/default", nullptr);
  write_file(dir.path() + "/cancel", "click 2\n");
  Running run(args(program, {"--input", dir.path() + "/cancel", "--log",
                             dir.path() + "/default/log"}),
              environment({"W16_HOME=" + dir.path() + "/w16", "DISPLAY=:0"}),
              false, dir.path() + "/default/err");
  EXPECT_EQ(run.wait(), 0) << read_file(dir.path() + "/default/err");
  EXPECT_NE(read_file(dir.path() + "/default/log").find("show DIALOGDRIVES"),
            std::string::npos);
}

#endif  // VURUREDU_WINDOW_DISPLAY

}  // namespace
}  // namespace whole_program
