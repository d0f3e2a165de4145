// program_run.h: runs the real vururedu binary on a fixture of its own (drives,
// Windows directory and W16_HOME under one temporary directory) and collects
// what it left: exit status, standard output and error, the window log.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "testing/other_user.h"
#include "testing/temp_tree.h"

namespace whole_program {

// The tests' temporary tree (testing/temp_tree.h).
using TempDir = testing_support::TempTree;

// File helpers; each creates missing parent directories.
void write_file(const std::string& path, const std::string& content);
std::string read_file(const std::string& path);
bool file_exists(const std::string& path);
void make_dirs(const std::string& path);

struct RunResult {
  int exit_status = -1;  // -1: killed by a signal
  std::string out;
  std::string err;
  std::vector<std::string> log;  // the --log lines
};

// One run of the program, headless unless `extra_args` name another display,
// with `script` as its scripted input.
// `drives` maps letters to host directories; `env` adds environment
// variables. The Windows directory and W16_HOME are fixture->home.
struct Program {
  std::string home;                    // W16_HOME and the Windows directory
  std::map<char, std::string> drives;  // --drive X=DIR
  std::map<std::string, std::string> env;
  // A command that runs the program (such as xvfb-run and its options),
  // full path first; empty: the program is started itself.
  std::vector<std::string> launcher;
  // The program to run; empty: the build's.
  std::string binary;
  RunResult run(const std::string& script,
                const std::vector<std::string>& extra_args = {}) const;

  // A run started and not yet waited for.
  struct Started {
    pid_t pid = -1;
    std::string log_path, out_path, err_path;
  };
  // Starts a run; its stderr goes to `err_fd` (-1: to a file of its own).
  Started start(const std::string& script,
                const std::vector<std::string>& extra_args, int err_fd) const;
  // Waits for a started run and collects what it left.
  static RunResult finish(const Started& started);
};

// Makes a pipe (both ends close-on-exec) whose buffer is full, so that a
// write to it blocks until its read end is read. Returns the bytes put in,
// or -1.
long full_pipe(int ends[2]);

// A run that stops at its first line on stderr (a notice's text, or the
// message of a script used up) until release(): its stderr is a pipe
// filled to the brim. A headless run waits for no clock, so this is how a
// test keeps one up (and its instance lock held) while it looks at it.
class HeldRun {
 public:
  HeldRun(const Program& program, const std::string& script,
          const std::vector<std::string>& extra_args = {});
  ~HeldRun();
  HeldRun(const HeldRun&) = delete;
  HeldRun& operator=(const HeldRun&) = delete;
  pid_t pid() const { return started_.pid; }
  // The --log lines so far.
  std::vector<std::string> log() const;
  // Waits until a log line holds one of `parts`, at most `seconds`.
  bool wait_for_log(const std::vector<std::string>& parts, double seconds = 20);
  // Lets the run go on, waits for it to end and collects what it left.
  RunResult release();

 private:
  Program::Started started_;
  int err_ = -1;  // the read end of its stderr
  std::size_t filler_ = 0;
  bool released_ = false;
};

// The log line of the first `show TEMPLATE` at or after index `from`, or "".
std::string find_show(const std::vector<std::string>& log,
                      const std::string& template_name);
bool log_has(const std::vector<std::string>& log, const std::string& line_part);

// Waits until some process holds the single-instance lock of the program
// whose W16_HOME is `home` (the kernel lists the lock in /proc/locks), at
// most `seconds`. Looking takes no lock, so it cannot race the program.
bool wait_for_instance_lock(const std::string& home, double seconds = 20);

// The fixture of most whole-program tests: C: is `tree`, D: holds the
// catalog, and `program.home` is W16_HOME and the Windows directory, all
// under one temporary directory `dir`. A test writes its settings file and
// its tree, then runs `program`.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override;
  std::string settings_path() const { return program.home + "/DAVUZOZO.INI"; }
  std::string catalog() const { return catalog_dir + "/NEBRO.DAT"; }
  std::string temp_catalog() const { return catalog_dir + "/XWTEMP.TMP"; }
  // For tests of what permissions forbid, which bind no root: as root,
  // makes `program` run as nobody, with the fixture's directories and the
  // settings file (written before) opened to it; as anyone else, nothing.
  // False, with the reason for the skip, when no run as nobody can be had.
  bool run_as_other_user(std::string* why_not);

  TempDir dir;
  std::string tree, catalog_dir;
  Program program;
  std::unique_ptr<testing_support::OtherUser> other_user;
};

}  // namespace whole_program
