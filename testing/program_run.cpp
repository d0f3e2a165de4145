// program_run.cpp: the fixture runner of the whole-program tests.
#include "testing/program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// Starts the program with a script file, fixture drives and a filtered environment, then gathers
// its exit status, output and log from files named for that run. A plain run is a start followed
// at once by a finish. A held run starts with a brim-full pipe as stderr, so the child blocks at
// its first write there; the test may poll the log or the instance lock until release drains the
// pipe and finishes the run. The fixture at the end lays out the directories and, for root,
// switches the run to nobody.
extern char** environ;

namespace whole_program {

void make_dirs(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
}

void write_file(const std::string& path, const std::string& content) {
  make_dirs(std::filesystem::path(path).parent_path());
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << content;
}

// A file that cannot be opened reads as "", the same as an empty one.
std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// lstat does not follow links, so a dangling symbolic link counts as existing.
bool file_exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// A final newline adds no empty line: "a\nb\n" gives two lines.
static std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream s(text);
  std::string line;
  while (std::getline(s, line)) lines.push_back(line);
  return lines;
}

// The lock file is looked up afresh on each pass, since the program may not have created it yet
// when the wait begins.
bool wait_for_instance_lock(const std::string& home, double seconds) {
  const std::string lock = home + "/VURUREDU.LCK";
  const auto end = std::chrono::steady_clock::now() +
                   std::chrono::milliseconds(static_cast<int>(seconds * 1000));
  for (;;) {
    struct stat st;
    if (::stat(lock.c_str(), &st) == 0) {
      // Lines such as "1: FLOCK  ADVISORY  WRITE 4242 00:2a:123456 0 EOF".
      const std::string inode = ":" + std::to_string(st.st_ino) + " ";
      std::ifstream locks("/proc/locks");
      // The colon and the space around the inode number keep 123 from matching 1234 or 4123.
      for (std::string line; std::getline(locks, line);) {
        if (line.find("FLOCK") != std::string::npos &&
            line.find(inode) != std::string::npos) {
          return true;
        }
      }
    }
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

Program::Started Program::start(const std::string& script,
                                const std::vector<std::string>& extra_args,
                                int err_fd) const {
  // Unique per run, so that concurrent runs on one home do not meet.
  static std::atomic<int> serial{0};
  // The process id separates test processes, the serial separates runs within one of them.
  const std::string run_id =
      std::to_string(::getpid()) + "-" + std::to_string(++serial);
  const std::string base = home + "/.run-" + run_id;
  const std::string script_path = base + ".script";
  Started started;
  started.log_path = base + ".log";
  started.out_path = base + ".stdout";
  started.err_path = base + ".stderr";
  write_file(script_path, script);
  ::unlink(started.log_path.c_str());

  const std::string program = binary.empty() ? VURUREDU_BINARY : binary;
  std::vector<std::string> args = {
      program,   "--display", "headless", "--windows-dir", home,
      "--input", script_path, "--log",    started.log_path};
  for (const auto& [letter, dir] : drives) {
    args.push_back("--drive");
    args.push_back(std::string(1, letter) + "=" + dir);
  }
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  // The launcher goes in front of the whole command, so its first word becomes argv[0].
  // posix_spawn searches no PATH, hence the full path it needs.
  args.insert(args.begin(), launcher.begin(), launcher.end());

  std::vector<std::string> env_strings;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    if (entry.rfind("W16_", 0) == 0) continue;  // the fixture sets its own
    env_strings.push_back(entry);
  }
  env_strings.push_back("W16_HOME=" + home);
  for (const auto& [k, v] : env) env_strings.push_back(k + "=" + v);

  std::vector<char*> argv, envp;
  // argv and envp point into the strings of `args` and `env_strings`, so both vectors must be
  // complete before this and stay untouched until the spawn.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, started.out_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (err_fd >= 0) {
    // The duplicate on descriptor 2 survives exec while the close-on-exec original does not, so
    // the child keeps just this one write end.
    posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 2, started.err_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  if (posix_spawn(&started.pid, argv[0], &actions, nullptr, argv.data(),
                  envp.data()) != 0) {
    // finish() takes a negative pid as a failed start and does not wait for it.
    started.pid = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  return started;
}

RunResult Program::finish(const Started& started) {
  RunResult result;
  if (started.pid < 0) {
    result.err = "cannot start the program";
    return result;
  }
  int status = 0;
  // A signal arriving in the test process may interrupt the wait, which is then taken up again.
  while (::waitpid(started.pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = read_file(started.out_path);
  // When stderr went to a caller's descriptor this run wrote no such file, and HeldRun::release()
  // puts in the text it read from the pipe.
  result.err = read_file(started.err_path);
  result.log = split_lines(read_file(started.log_path));
  return result;
}

RunResult Program::run(const std::string& script,
                       const std::vector<std::string>& extra_args) const {
  return finish(start(script, extra_args, -1));
}

long full_pipe(int ends[2]) {
  if (::pipe2(ends, O_CLOEXEC) != 0) return -1;
  // Fill it to the brim, then let writes block again.
  ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
  // Whole blocks go in until one no longer fits, then single bytes take up what room is left. A
  // pipe of 65536 bytes takes 16 blocks. The total is returned so that the reader can tell filler
  // from real output.
  long filler = 0;
  const std::string block(4096, '#');
  for (;;) {
    ssize_t n = ::write(ends[1], block.data(), block.size());
    if (n <= 0) break;
    filler += n;
  }
  while (::write(ends[1], block.data(), 1) == 1) ++filler;
  ::fcntl(ends[1], F_SETFL, 0);
  return filler;
}

HeldRun::HeldRun(const Program& program, const std::string& script,
                 const std::vector<std::string>& extra_args) {
  int ends[2];
  long filler = full_pipe(ends);
  if (filler < 0) return;
  filler_ = static_cast<std::size_t>(filler);
  err_ = ends[0];
  // The test's own write end is closed after the start; while it stayed open, release() would
  // never read end of file.
  started_ = program.start(script, extra_args, ends[1]);
  ::close(ends[1]);
}

HeldRun::~HeldRun() {
  // A run never released may still be blocked on the full pipe, so it is killed and then reaped to
  // leave no zombie.
  if (!released_ && started_.pid > 0) {
    ::kill(started_.pid, SIGKILL);
    ::waitpid(started_.pid, nullptr, 0);
  }
  if (err_ >= 0) ::close(err_);
}

std::vector<std::string> HeldRun::log() const {
  return split_lines(read_file(started_.log_path));
}

bool HeldRun::wait_for_log(const std::vector<std::string>& parts,
                           double seconds) {
  const auto end = std::chrono::steady_clock::now() +
                   std::chrono::milliseconds(static_cast<int>(seconds * 1000));
  // The log is read again in full on each pass, and one matching part is enough.
  auto seen = [&] {
    std::vector<std::string> lines = log();
    return std::any_of(parts.begin(), parts.end(),
                       [&](const std::string& p) { return log_has(lines, p); });
  };
  while (!seen()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The pipe is drained to its end before the wait: the child cannot go on, let alone exit, while
// its stderr is full, so waiting first would hang both.
RunResult HeldRun::release() {
  released_ = true;
  std::string err;
  char buffer[4096];
  for (;;) {
    ssize_t n = err_ >= 0 ? ::read(err_, buffer, sizeof buffer) : 0;
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    err.append(buffer, static_cast<std::size_t>(n));
  }
  RunResult result = Program::finish(started_);
  // The filler was written first and so is read first. With 65536 bytes of it, the program's text
  // starts at offset 65536; the min keeps substr from throwing when fewer bytes came.
  result.err = err.substr(std::min(filler_, err.size()));
  return result;
}

std::string find_show(const std::vector<std::string>& log,
                      const std::string& template_name) {
  // The space after the name keeps "show ERROR_BOX" from finding "show ERROR_BOX_OK".
  const std::string prefix = "show " + template_name + " ";
  for (const auto& line : log)
    if (line.rfind(prefix, 0) == 0 || line == "show " + template_name)
      return line;
  return "";
}

bool log_has(const std::vector<std::string>& log, const std::string& part) {
  for (const auto& line : log)
    if (line.find(part) != std::string::npos) return true;
  return false;
}

bool ProgramTest::run_as_other_user(std::string* why_not) {
  if (::geteuid() != 0) return true;
  // Held by the fixture because the copied binary is deleted with this object, so it must outlive
  // the runs that use it.
  other_user = std::make_unique<testing_support::OtherUser>(dir.path());
  if (!other_user->ready()) {
    *why_not = "as root: " + other_user->why_not();
    return false;
  }
  program.launcher = testing_support::OtherUser::launcher();
  program.binary = other_user->binary();
  ::chmod(dir.path().c_str(), 0755);
  // The platform directory is nobody's own: one that others may write is
  // refused.
  EXPECT_EQ(::chown(program.home.c_str(), 65534, 65534), 0);
  ::chmod(catalog_dir.c_str(), 0777);
  ::chmod(settings_path().c_str(), 0666);
  return true;
}

// The directories must exist before `drives` names them to the program; the settings file is left
// to the test.
void ProgramTest::SetUp() {
  tree = dir / "tree";
  catalog_dir = dir / "catalog";
  make_dirs(tree);
  make_dirs(catalog_dir);
  program.home = dir / "home";
  make_dirs(program.home);
  program.drives = {{'C', tree}, {'D', catalog_dir}};
}

}  // namespace whole_program
