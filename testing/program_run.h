// program_run.h: runs the real vururedu binary on a fixture of its own (drives,
// Windows directory and W16_HOME under one temporary directory) and collects
// what it left: exit status, standard output and error, the window log.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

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
  // When set, called on the test's thread with each --log line as soon as
  // the program has written it, while the program runs on: what a test
  // does to the tree there happens at a known point of the run (a timed
  // notice holds the walk for a second and a half).
  std::function<void(const std::string& line)> on_log;
  RunResult run(const std::string& script,
                const std::vector<std::string>& extra_args = {}) const;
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

  TempDir dir;
  std::string tree, catalog_dir;
  Program program;
};

}  // namespace whole_program
