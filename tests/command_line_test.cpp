// Runs of the real program for the platform's command line: option errors,
// scripts that end it or stall it, and the log. Each run gets its own
// W16_HOME, drive and Windows directory under a temporary directory.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Outcome {
  int status;
  std::string err;
};

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/command_line_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_EQ(std::system(("mkdir -p '" + dir_ + "/home' '" + dir_ + "/c' '" +
                           dir_ + "/win'")
                              .c_str()),
              0);
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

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

  // Runs the program with `args` (shell words), stdin from /dev/null.
  Outcome run(const std::string& args) {
    std::string cmd =
        "cd '" + dir_ + "' && env -u XDG_CONFIG_HOME HOME='" + path("home") +
        "' W16_HOME='" + path("home/w16") +
        "' timeout 20 '" VURUREDU_BINARY "' " + args +
        (args.find(" <") == std::string::npos ? " </dev/null" : "") + " >'" +
        path("out") + "' 2>'" + path("err") + "'";
    int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read("err")};
  }
  std::string common() {
    return "--display headless --drive C='" + path("c") + "' --windows-dir '" +
           path("win") + "'";
  }

  std::string dir_;
};

TEST_F(CommandLineTest, OptionErrorsExitTwoWithOneLine) {
  write("bad.txt", "click 1\nhop 2\n");
  struct Case {
    std::string args;
    std::string message;
  };
  const Case cases[] = {
      {"--frobnicate", "vururedu: unknown option '--frobnicate'\n"},
      {"extra", "vururedu: unknown option 'extra'\n"},
      {"--drive", "vururedu: option --drive needs a value\n"},
      {"--drive B=/tmp",
       "vururedu: --drive B=/tmp: bad drive letter 'B' (C to Z)\n"},
      {"--drive 1=/tmp",
       "vururedu: --drive 1=/tmp: bad drive letter '1' (C to Z)\n"},
      {"--drive C/tmp", "vururedu: --drive C/tmp: expected X=DIR\n"},
      {"--drive D=" + path("none"), "vururedu: --drive D=" + path("none") +
                                        ": no such directory " + path("none") +
                                        "\n"},
      {"--windows-dir " + path("none"),
       "vururedu: --windows-dir: no such directory " + path("none") + "\n"},
      {"--display gui", "vururedu: --display gui: expected tty or headless\n"},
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
  };
  for (const Case& c : cases) {
    Outcome r = run(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_EQ(r.err, c.message) << c.args;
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
        "show ERROR_BOX \"\": \"RiVizer finished - ", "hide ERROR_BOX",
        "hide DIALOGDRIVES"}},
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
      const std::string finished = "show ERROR_BOX \"\": \"RiVizer finished - ";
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
  EXPECT_NE(read("log").find("show ERROR_BOX \"\": \"User Aborted"),
            std::string::npos)
      << read("log");
}

TEST_F(CommandLineTest, ClickOnAControlThatNeverComesStallsWithStatusTwo) {
  write("s", "# wrong id\nclick 999\n");
  Outcome r = run(common() + " --input=s");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "vururedu: script line 2: click 999: no window has control 999\n");
}

TEST_F(CommandLineTest, UsedUpScriptStallsWithStatusTwo) {
  write("s", "");
  Outcome r = run(common() + " --input s");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "vururedu: script used up while the program waits for input\n");
}

TEST_F(CommandLineTest, PlatformDirectoryIsMadeAndHoldsTheLock) {
  write("s", "click 2\n");
  Outcome r = run("--display headless --drive C='" + path("c") + "' --input s");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(access(path("home/w16/VURUREDU.LCK").c_str(), F_OK), 0);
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
