// Runs of the real program for the platform's command line: option errors,
// scripts that end it or stall it, and the log. Each run gets its own
// W16_HOME, drive and Windows directory under a temporary directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/display/backends.h"
#include "testing/other_user.h"
#include "testing/program_texts.h"
#include "testing/temp_tree.h"

namespace {

// The names of the display table's rows, joined by `between` but for the
// last two, which `last` joins: as --help ("tty|headless") and the error
// for a wrong one ("tty or headless") name the displays built in.
std::string display_names(const std::string& between, const std::string& last) {
  const std::vector<w16::DisplayBackend>& table = w16::display_backends();
  std::string names;
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (i > 0) names += i + 1 == table.size() ? last : between;
    names += table[i].name;
  }
  return names;
}

using testing_support::before_value;
using testing_support::logged;

struct Outcome {
  int status;
  std::string err;
};

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(std::system(("mkdir -p '" + dir_ + "/home/w16' '" + dir_ +
                           "/c' '" + dir_ + "/win'")
                              .c_str()),
              0);
  }

  std::string path(const std::string& name) { return dir_ + "/" + name; }

  void write(const std::string& name, const std::string& text) {
    std::ofstream(path(name)) << text;
  }
  std::string read(const std::string& name) {
    std::ifstream in(path(name));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Runs the program `binary` with `args` (shell words), stdin from
  // /dev/null, with W16_HOME set to `w16_home` (unset when empty), as the
  // user `as` (shell words of a command that runs the rest, "" for this
  // user), `env` (shell words) added to the environment.
  Outcome run(const std::string& args, const std::string& env = "") {
    return run_with(args, path("home/w16"), "", VURUREDU_BINARY, env);
  }
  Outcome run_with(const std::string& args, const std::string& w16_home,
                   const std::string& as = "",
                   const std::string& binary = VURUREDU_BINARY,
                   const std::string& env = "") {
    std::string cmd =
        "cd '" + dir_ + "' && env -u XDG_CONFIG_HOME " +
        (w16_home.empty() ? "-u W16_HOME " : "W16_HOME='" + w16_home + "' ") +
        "HOME='" + path("home") + "' " + env + " " + as + " timeout 20 '" +
        binary + "' " + args +
        (args.find(" <") == std::string::npos ? " </dev/null" : "") + " >'" +
        path("out") + "' 2>'" + path("err") + "'";
    int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read("err")};
  }
  std::string common() {
    return "--display headless --drive C='" + path("c") + "' --windows-dir '" +
           path("win") + "'";
  }

  testing_support::TempTree tree_;
  const std::string dir_ = tree_.path();
};

// A usage error: its line, then the line that points to --help.
std::string usage(const std::string& message) {
  return "vururedu: " + message +
         "\nTry 'vururedu --help' for more information.\n";
}

TEST_F(CommandLineTest, OptionErrorsExitTwoWithOneLine) {
  write("bad.txt", "click 1\nhop 2\n");
  struct Case {
    std::string args;
    std::string message;
  };
  const std::string esc = "$(printf '\\033[2J')";
  const std::string huge = "$(head -c 100000 /dev/zero | tr '\\0' x)";
  const Case cases[] = {
      {"--frobnicate", usage("unknown option '--frobnicate'")},
      {"-x", usage("unknown option '-x'")},
      {"extra", usage("unexpected argument 'extra'")},
      {"-", usage("unexpected argument '-'")},
      // `--` ends the options: what follows is an argument, which the
      // program takes none of.
      {"-- --help", usage("unexpected argument '--help'")},
      {"--drive", usage("option --drive needs a value")},
      {"--drive B=/tmp",
       usage("--drive B=/tmp: bad drive letter 'B' (C to Z)")},
      {"--drive 1=/tmp",
       usage("--drive 1=/tmp: bad drive letter '1' (C to Z)")},
      {"--drive C/tmp", usage("--drive C/tmp: expected X=DIR")},
      // The second of two for one letter, the same directory or not, quoted
      // printable and bounded.
      {"--drive C=/tmp --drive c=/",
       usage("--drive c=/: drive C is given twice")},
      {"--drive D=/tmp --drive D=/tmp",
       usage("--drive D=/tmp: drive D is given twice")},
      {"--drive C=/tmp --drive \"C=/tmp/" + esc + "\"",
       usage("--drive C=/tmp/\\x1B[2J: drive C is given twice")},
      {"--drive C=/tmp --drive \"C=/" + huge + "\"",
       usage("--drive C=/" + std::string(197, 'x') +
             "...: drive C is given twice")},
      {"--drive D=" + path("none"),
       usage("--drive D=" + path("none") + ": no such directory " +
             path("none"))},
      {"--drive C=" + path("bad.txt"),
       usage("--drive C=" + path("bad.txt") + ": " + path("bad.txt") +
             " is not a directory")},
      {"--help=x", usage("unknown option '--help=x'")},
      {"--windows-dir " + path("none"),
       usage("--windows-dir: no such directory " + path("none"))},
      {"--display gui",
       usage("--display gui: expected " + display_names(", ", " or "))},
      // Files that the options name but cannot be used: no usage error.
      {"--input " + path("none.txt"), "vururedu: cannot read input script " +
                                          path("none.txt") +
                                          ": No such file or directory\n"},
      {"--input " + dir_,
       "vururedu: cannot read input script " + dir_ + ": Is a directory\n"},
      {"--input " + path("bad.txt"), "vururedu: script " + path("bad.txt") +
                                         ": line 2: unknown event 'hop'\n"},
      {"--log " + path("none/log"), "vururedu: cannot open log " +
                                        path("none/log") +
                                        ": No such file or directory\n"},
      // Quoted input never reaches the terminal raw, nor whole.
      {"\"--$(printf 'x\\033]0;owned\\007\\033[2J')\"",
       usage("unknown option '--x\\x1B]0;owned\\x07\\x1B[2J'")},
      {"\"--" + huge + "\"",
       usage("unknown option '--" + std::string(198, 'x') + "...'")},
      {"--input " + path("escape.txt"),
       "vururedu: script " + path("escape.txt") +
           ": line 1: unknown event 'hop\\x1B[2J'\n"},
      {"--input " + path("long.txt"),
       "vururedu: script " + path("long.txt") + ": line 1: click 1" +
           std::string(193, 'y') + "...: unexpected '" + std::string(200, 'z') +
           "...'\n"},
  };
  write("escape.txt", "hop\x1b[2J 1\n");
  write("long.txt", "click 1" + std::string(5 << 20, 'y') + " " +
                        std::string(5 << 20, 'z') + "\n");
  for (const Case& c : cases) {
    Outcome r = run(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_EQ(r.err, c.message) << c.args;
  }
}

// The numbers the environment gives are whole numbers in range, or the run
// stops before anything is done; an empty one counts as unset.
TEST_F(CommandLineTest, BadNumbersInTheEnvironmentExitTwoWithOneLine) {
  write("s", "click 2\n");
  const std::string workers = ": expected a number of workers from 0 to 8\n";
  const std::string bytes = ": expected a number of bytes, 0 or more\n";
  struct Case {
    std::string name, value, message;
  } cases[] = {
      {"W16_READ_AHEAD", "four", workers},
      {"W16_READ_AHEAD", "-1", workers},
      {"W16_READ_AHEAD", "9", workers},
      {"W16_READ_AHEAD", "3x", workers},
      {"W16_READ_AHEAD", " 3", workers},
      {"W16_READ_AHEAD", "99999999999999999999", workers},
      {"W16_FAIL_WRITES_AFTER", "lots", bytes},
      {"W16_FAIL_WRITES_AFTER", "-5", bytes},
      {"W16_FAIL_WRITES_AFTER", "10k", bytes},
      {"W16_FAIL_WRITES_AFTER", "9223372036854775808", bytes},
  };
  for (const Case& c : cases) {
    Outcome r = run(common() + " --input s", c.name + "='" + c.value + "'");
    EXPECT_EQ(r.status, 2) << c.name << "=" << c.value;
    EXPECT_EQ(r.err, "vururedu: " + c.name + "=" + c.value + c.message);
  }
  // The value is quoted as every input is: printable and bounded.
  for (const char* name : {"W16_READ_AHEAD", "W16_FAIL_WRITES_AFTER"}) {
    const std::string& what =
        std::string(name) == "W16_READ_AHEAD" ? workers : bytes;
    Outcome r = run(common() + " --input s",
                    std::string(name) + "=\"$(printf '1\\033[2J')\"");
    EXPECT_EQ(r.err, "vururedu: " + std::string(name) + "=1\\x1B[2J" + what);
    r = run(
        common() + " --input s",
        std::string(name) + "=\"$(head -c 100000 /dev/zero | tr '\\0' 7)x\"");
    EXPECT_EQ(r.err, "vururedu: " + std::string(name) + "=" +
                         std::string(200, '7') + "..." + what);
  }
  EXPECT_NE(access(path("home/w16/VURUREDU.LCK").c_str(), F_OK), 0)
      << "stopped before the instance lock";
  for (const char* good :
       {"W16_READ_AHEAD=0", "W16_READ_AHEAD=8",
        "W16_READ_AHEAD=", "W16_FAIL_WRITES_AFTER=9223372036854775807",
        "W16_FAIL_WRITES_AFTER="}) {
    Outcome r = run(common() + " --input s", good);
    EXPECT_EQ(r.status, 0) << good << ": " << r.err;
  }
}

TEST_F(CommandLineTest, ScriptThatEndsTheDriveDialogExitsZeroAndLogs) {
  // Cancel at once; a whole run of an empty drive (Ok, the one-second
  // pause, the timed notice); the script read from standard input.
  struct Case {
    const char* script;
    const char* input;
    std::vector<std::string> log;
  };
  const std::string drives =
      "show DIALOGDRIVES \"RiVizer for Windows\": \"Drives\"";
  const Case cases[] = {
      {"click 2\n", "s", {drives, "hide DIALOGDRIVES"}},
      {"click 2\n", "- <s", {drives, "hide DIALOGDRIVES"}},
      {"click 1\n",
       "s",
       {drives, "show NBROBUILD", "hide NBROBUILD",
        "show ERROR_BOX \"\": \"" + before_value(FINISHED_FORMAT),
        "hide ERROR_BOX", "hide DIALOGDRIVES"}},
  };
  for (const Case& c : cases) {
    write("s", c.script);
    Outcome r = run(common() + " --log log --input " + c.input);
    EXPECT_EQ(r.status, 0) << c.input << ": " << r.err;
    std::stringstream log(read("log"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);) {
      // The progress dialog's fields and the count are the build's business
      // here.
      if (line.rfind("show NBROBUILD", 0) == 0) line = "show NBROBUILD";
      const std::string finished =
          "show ERROR_BOX \"\": \"" + before_value(FINISHED_FORMAT);
      if (line.rfind(finished, 0) == 0) line = finished;
      lines.push_back(line);
    }
    EXPECT_EQ(lines, c.log) << c.script;
  }
}

// The script is looked at on every look for input, so the build's per-file
// look at the queue already finds the Cancel that follows Ok.
TEST_F(CommandLineTest, CancelRightAfterOkAbortsTheBuildAtItsFirstFile) {
  write("c/ONE.TXT", "1");
  write("c/TWO.TXT", "2");
  write("s", "click 1\nclick 220\n");
  Outcome r = run(common() + " --log log --input s");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(read("log").find("show ERROR_BOX \"\": " + logged(ABORTED_TEXT)),
            std::string::npos)
      << read("log");
}

TEST_F(CommandLineTest, ClickOnAControlThatNeverComesStallsWithStatusTwo) {
  write("s", "# wrong id\nclick 999\n");
  Outcome r = run(common() + " --input=s");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "vururedu: script line 2: click 999: no window has control 999, "
            "while the program waits for input in DIALOGDRIVES \"RiVizer for "
            "Windows\": \"Drives\"\n");
}

TEST_F(CommandLineTest, UsedUpScriptStallsWithStatusTwo) {
  write("s", "");
  Outcome r = run(common() + " --input s");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "vururedu: script used up while the program waits for input in "
            "DIALOGDRIVES \"RiVizer for Windows\": \"Drives\"\n");
}

TEST_F(CommandLineTest, HelpAndVersionGoToStandardOutput) {
  // --help wins over any option after it, and is one line per option and
  // per environment variable that the platform reads, 80 columns at most.
  Outcome help = run("--display headless --help --frobnicate");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  std::string out = read("out");
  EXPECT_EQ(out.rfind("Usage: vururedu [OPTION]...\n", 0), 0u) << out;
  for (const std::string& option : std::vector<std::string>{
           "\n  --drive X=DIR ", "\n  --windows-dir DIR ",
           "\n  --display " + display_names("|", "|") + " ",
           "\n  --input FILE|- ", "\n  --log FILE ", "\n  --help ",
           "\n  --version ", "\n  -- "}) {
    EXPECT_NE(out.find(option), std::string::npos) << option;
  }
  for (const char* variable :
       {"W16_HOME", "XDG_CONFIG_HOME", "HOME", "W16_READ_AHEAD",
        "W16_FAIL_WRITES_AFTER", "W16_UNKNOWN_TYPES", "W16_SCREENSHOT", "TERM",
        "NO_COLOR", "TMPDIR", "DISPLAY", "WAYLAND_DISPLAY"}) {
    EXPECT_NE(out.find("\n  " + std::string(variable) + " "), std::string::npos)
        << variable;
  }
  std::stringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 80u) << line;
  }
  Outcome version = run("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.err, "");
  out = read("out");
  EXPECT_EQ(out.rfind("vururedu " VURUREDU_VERSION "\n", 0), 0u) << out;
  EXPECT_NE(out.find("Copyright (C) "), std::string::npos) << out;
  EXPECT_NE(out.find("MIT (Expat)"), std::string::npos) << out;
}

// What --help and --version print must arrive; when it cannot, they say so
// and end with 1: a full disk, a pipe whose reader has gone, no stdout.
TEST_F(CommandLineTest, HelpAndVersionThatCannotBeWrittenExitOne) {
  const std::string binary = VURUREDU_BINARY;
  struct Case {
    std::string command, error;
  } cases[] = {
      {"'" + binary + "' --help >/dev/full 2>err; echo $? >status",
       "No space left on device"},
      {"'" + binary + "' --version >/dev/full 2>err; echo $? >status",
       "No space left on device"},
      {"{ sleep 0.5; '" + binary + "' --help 2>err; echo $? >status; } | true",
       "Broken pipe"},
      {"'" + binary + "' --version >&- 2>err; echo $? >status",
       "Bad file descriptor"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(std::system(("cd '" + dir_ + "' && " + c.command).c_str()), 0);
    EXPECT_EQ(read("status"), "1\n") << c.command;
    EXPECT_EQ(read("err"),
              "vururedu: cannot write to standard output: " + c.error + "\n")
        << c.command;
  }
}

// The options and the environment are all checked before anything is made
// on disk: a run that stops on one leaves no platform directory behind.
TEST_F(CommandLineTest, NothingIsMadeBeforeTheOptionsAndEnvironmentPass) {
  const std::string drive = "--display headless --drive C='" + path("c") + "'";
  struct Case {
    std::string args, env;
  } cases[] = {
      {drive + " --log /nonexistent/dir/x", ""},
      {drive + " --input " + path("none.txt"), ""},
      {drive + " --frobnicate", ""},
      {drive, "W16_READ_AHEAD=lots"},
      {"--display headless --drive C=" + path("none"), ""},
  };
  for (const Case& c : cases) {
    Outcome r = run_with(c.args, "", "", VURUREDU_BINARY, c.env);
    EXPECT_EQ(r.status, 2) << c.args << " " << c.env << ": " << r.err;
    EXPECT_NE(access(path("home/.config").c_str(), F_OK), 0)
        << c.args << " " << c.env;
  }
}

// A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules
// say; an absolute one holds the platform directory.
TEST_F(CommandLineTest, PlatformDirectoryFollowsAnAbsoluteXdgConfigHome) {
  write("s", "click 2\n");
  const std::string args =
      "--display headless --drive C='" + path("c") + "' --input s";
  Outcome relative =
      run_with(args, "", "", VURUREDU_BINARY, "XDG_CONFIG_HOME=relcfg");
  EXPECT_EQ(relative.status, 0) << relative.err;
  EXPECT_NE(access(path("relcfg").c_str(), F_OK), 0);
  EXPECT_EQ(access(path("home/.config/w16/VURUREDU.LCK").c_str(), F_OK), 0);
  Outcome absolute = run_with(args, "", "", VURUREDU_BINARY,
                              "XDG_CONFIG_HOME='" + path("cfg") + "'");
  EXPECT_EQ(absolute.status, 0) << absolute.err;
  EXPECT_EQ(access(path("cfg/w16/VURUREDU.LCK").c_str(), F_OK), 0);
}

// A terminal display asked for where there is no terminal (a job in a
// session of its own) names the display that needs none.
TEST_F(CommandLineTest, NoTerminalForTheTtyDisplayPointsToHeadless) {
  if (std::system("command -v setsid >/dev/null") != 0)
    GTEST_SKIP() << "no setsid";
  Outcome r = run_with("--display tty --drive C='" + path("c") + "'",
                       path("home/w16"), "setsid -w");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "vururedu: cannot open the terminal /dev/tty: No such device or "
            "address; use --display headless for a run without a screen\n");
}

// The default platform directory is made its user's alone, whatever the
// umask: one that the group may write would be refused.
TEST_F(CommandLineTest, DefaultPlatformDirectoryIsMadeAndHoldsTheLock) {
  write("s", "click 2\n");
  const mode_t mask = ::umask(002);
  Outcome r = run_with(
      "--display headless --drive C='" + path("c") + "' --input s", "");
  ::umask(mask);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(access(path("home/.config/w16/VURUREDU.LCK").c_str(), F_OK), 0);
  struct stat st;
  ASSERT_EQ(::stat(path("home/.config/w16").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST_F(CommandLineTest, W16HomeThatIsNoDirectoryIsAnErrorAndNothingIsMade) {
  write("file", "x");
  write("s", "click 2\n");
  struct Case {
    std::string home, message;
  } cases[] = {
      {path("typo/w16"), "no such directory " + path("typo/w16")},
      {path("file"), path("file") + " is not a directory"},
  };
  for (const Case& c : cases) {
    Outcome r = run_with(common() + " --input s", c.home);
    EXPECT_EQ(r.status, 2) << c.home;
    EXPECT_EQ(r.err, "vururedu: W16_HOME: " + c.message + "\n");
  }
  EXPECT_NE(access(path("typo").c_str(), F_OK), 0);
}

// A platform directory where the lock cannot be made: the program says so
// and stops before any dialog, rather than run beside another copy.
TEST_F(CommandLineTest, InstanceLockThatCannotBeMadeStopsWithStatusTwo) {
  write("s", "click 2\n");
  std::string as, binary = VURUREDU_BINARY;
  std::unique_ptr<testing_support::OtherUser> nobody;
  if (geteuid() == 0) {
    // Root writes anywhere: run as nobody, in a tree nobody may read.
    nobody = std::make_unique<testing_support::OtherUser>(dir_);
    if (!nobody->ready()) GTEST_SKIP() << "as root: " << nobody->why_not();
    as = testing_support::OtherUser::shell_launcher();
    binary = nobody->binary();
    ASSERT_EQ(std::system(("chmod -R a+rX '" + dir_ + "'").c_str()), 0);
  } else {
    ASSERT_EQ(std::system(("chmod a-w '" + path("home/w16") + "'").c_str()), 0);
  }
  Outcome r = run_with(common() + " --input s", path("home/w16"), as, binary);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "vururedu: cannot take the instance lock " +
                       path("home/w16") + "/VURUREDU.LCK: Permission denied\n");
  EXPECT_EQ(std::system(("chmod -R u+w '" + dir_ + "'").c_str()), 0);
}

// A platform or Windows directory that another user may write, or that
// another user owns while root runs, is refused as ssh refuses a key in
// such a place, before anything in it is opened: a settings file that
// another user linked to a root-only file and a lock file that another
// user holds change nothing. A sticky directory is no such place.
TEST_F(CommandLineTest, DirectoriesThatOthersMaySteerAreRefused) {
  const struct {
    const char* what;
    const char* dir;
    mode_t mode;
    uid_t owner;          // -1: the test's own
    std::string message;  // "": the run goes on
  } cases[] = {
      {"a platform directory every user may write", "home/w16", 0777, uid_t(-1),
       "platform directory " + path("home/w16") +
           " may be written by other users (mode 0777)"},
      {"a platform directory its group may write", "home/w16", 0775, uid_t(-1),
       "platform directory " + path("home/w16") +
           " may be written by other users (mode 0775)"},
      {"a Windows directory every user may write", "win", 0777, uid_t(-1),
       "Windows directory " + path("win") +
           " may be written by other users (mode 0777)"},
      {"a platform directory that another user owns", "home/w16", 0755, 65534,
       "platform directory " + path("home/w16") +
           " is owned by another user (uid 65534)"},
      {"a sticky platform directory every user may write", "home/w16", 01777,
       uid_t(-1), ""},
  };
  write("s", "click 1\n");
  write("secret", "root's own\n");
  ASSERT_EQ(::chmod(path("secret").c_str(), 0600), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.owner != uid_t(-1) && ::geteuid() != 0) {
      std::printf("skipped (needs root): %s\n", c.what);
      continue;
    }
    const std::string dir = path(c.dir);
    int lock = -1;
    if (!c.message.empty()) {
      // What the other user left there.
      ASSERT_EQ(
          ::symlink(path("secret").c_str(), (dir + "/DAVUZOZO.INI").c_str()),
          0);
      lock = ::open((dir + "/VURUREDU.LCK").c_str(),
                    O_RDWR | O_CREAT | O_CLOEXEC, 0666);
      ASSERT_GE(lock, 0);
      ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    }
    ASSERT_EQ(::chmod(dir.c_str(), c.mode), 0);
    if (c.owner != uid_t(-1)) {
      ASSERT_EQ(::chown(dir.c_str(), c.owner, -1), 0);
    }

    Outcome r = run(common() + " --input s");

    if (c.message.empty()) {
      EXPECT_EQ(r.status, 0) << r.err;
    } else {
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.err, "vururedu: " + c.message + "\n");
      EXPECT_EQ(read("secret"), "root's own\n");
    }
    if (lock >= 0) ::close(lock);
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    ASSERT_EQ(::chown(dir.c_str(), ::geteuid(), -1), 0);
    ::unlink((dir + "/DAVUZOZO.INI").c_str());
    ::unlink((dir + "/VURUREDU.LCK").c_str());
  }
}

TEST_F(CommandLineTest, DrivesComeFromW16IniUnlessGiven) {
  // A drive map whose D: is missing fails; --drive replaces the map.
  ASSERT_EQ(std::system(("mkdir -p '" + path("home/w16") + "'").c_str()), 0);
  write("home/w16/W16.INI",
        "[Other]\nC=/nowhere\n[drives]\r\nd = " + path("missing") + "\r\n");
  write("s", "click 2\n");
  Outcome bad = run("--display headless --input s");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("drive D"), std::string::npos) << bad.err;
  Outcome good = run(common() + " --input s");
  EXPECT_EQ(good.status, 0) << good.err;
  // A byte-order mark is no part of the first line; the first line of a
  // letter is the one read, as for every profile.
  ASSERT_EQ(std::system(("mkdir -p '" + path("c") + "'").c_str()), 0);
  write("home/w16/W16.INI", "\xEF\xBB\xBF[Drives]\nd=" + path("missing") +
                                "\nD=" + path("c") + "\n");
  Outcome first = run("--display headless --input s");
  EXPECT_EQ(first.status, 2);
  EXPECT_NE(first.err.find("drive D"), std::string::npos) << first.err;
  write("home/w16/W16.INI", "\xEF\xBB\xBF[Drives]\nD=" + path("c") +
                                "\nd=" + path("missing") + "\n");
  Outcome second = run("--display headless --input s");
  EXPECT_EQ(second.status, 0) << second.err;
}

}  // namespace
