// build_failure_test.cpp: runs that cannot write their catalog, and runs
// that are killed: the catalog file is always the previous one or the new
// complete one, and a failed write ends the program with status 1.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/dos/drives.h"
#include "platform/dos/reset.h"
#include "platform/host/write_budget.h"
#include "platform/user/user.h"
#include "resources/texts.h"
#include "run/run_options.h"
#include "run/run_state.h"
#include "testing/run_fixture.h"

namespace build_test {
namespace {

using whole_program::make_dirs;
using whole_program::write_file;

// Written to stderr as the process ends, so that a death test can see where
// the program left the current drive and directory, and which notices it
// showed.
void report_where() {
  char path[263];
  std::fprintf(stderr, "[at %s]", dos::getcwd(path, sizeof path) ? path : "?");
  for (const std::string& line : w16::window_log())
    if (line.rfind("show ERROR_BOX ", 0) == 0)
      std::fprintf(stderr, "[%s]", line.c_str());
  std::fflush(stderr);
}

class BuildFailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::testing::FLAGS_gtest_death_test_style = "fast";
    f.set_catalog("previous\r\n");
  }
  // Drive C: with `count` files in its root; the run starts on D:\START.
  void files_in_root(int count) {
    for (int i = 0; i < count; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "N%05d.TXT", i);
      write_file(f.host(name), "");
    }
    std::string d = f.map_drive('D', "d");
    make_dirs(d + "/START");
    f.choose("C");
    ASSERT_EQ(dos::setdisk(4) > 0, true);
    ASSERT_EQ(dos::chdir("\\START"), 0);
  }
  void build_then_exit() {
    std::atexit(report_where);
    f.run_build();
    std::fprintf(stderr, "[run returned]");
    std::exit(0);
  }
  RunFixture f;
};

TEST_F(BuildFailureTest, NameLinesThatCannotBeWrittenEndTheProgram) {
  files_in_root(600);  // 600 name lines need more than one 4096-byte block
  w16::fail_writes_after(100);
  EXPECT_EXIT(build_then_exit(), ::testing::ExitedWithCode(1),
              "\\[at D:\\\\START\\]");
  w16::fail_writes_after(-1);
  EXPECT_EQ(f.catalog(), "previous\r\n");
  EXPECT_TRUE(f.temp_catalog_exists());
}

TEST_F(BuildFailureTest, DirectoryLineThatCannotBeWrittenEndsAfterItsNotice) {
  // Directories only: the first failing flush is met by a directory line.
  for (int i = 0; i < 400; ++i) make_dirs(f.host("DIR" + std::to_string(i)));
  std::string d = f.map_drive('D', "d");
  make_dirs(d + "/START");
  f.choose("C");
  dos::setdisk(4);
  ASSERT_EQ(dos::chdir("\\START"), 0);
  w16::fail_writes_after(0);
  EXPECT_EXIT(build_then_exit(), ::testing::ExitedWithCode(1),
              "\\[at D:\\\\START\\]\\[show ERROR_BOX .*" +
                  std::string(DIR_LINE_FAILED_TEXT) + ".*\\]");
  w16::fail_writes_after(-1);
  EXPECT_EQ(f.catalog(), "previous\r\n");
  EXPECT_TRUE(f.temp_catalog_exists());
}

TEST_F(BuildFailureTest, LinesLostAtTheFinalCloseInstallNothing) {
  // Everything fits the stream's buffer: only the close can find out.
  files_in_root(10);
  w16::fail_writes_after(5);
  EXPECT_EXIT(build_then_exit(), ::testing::ExitedWithCode(1),
              "\\[at D:\\\\START\\]");
  w16::fail_writes_after(-1);
  EXPECT_EQ(f.catalog(), "previous\r\n");
}

TEST_F(BuildFailureTest, CatalogThatCannotBeInstalledStaysAsItWas) {
  // The catalog file's name is taken by a directory: the one-step
  // replacement fails, and the program ends rather than report success.
  std::strcpy(build_options.catalog_path, "Y:\\CATDIR");
  make_dirs(f.catalog_dir() + "/CATDIR/KEEP");
  files_in_root(3);
  EXPECT_EXIT(build_then_exit(), ::testing::ExitedWithCode(1),
              "\\[at D:\\\\START\\]");
  EXPECT_TRUE(std::filesystem::is_directory(f.catalog_dir() + "/CATDIR/KEEP"));
}

TEST_F(BuildFailureTest, FullFileSystemEndsTheProgram) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  std::string small = f.temp / "small";
  make_dirs(small);
  if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  struct Unmount {
    std::string path;
    ~Unmount() {
      w16::reset_drives();
      umount2(path.c_str(), MNT_DETACH);
    }
  } unmount{small};
  write_file(small + "/NEBRO.DAT", "previous\r\n");
  std::string error;
  ASSERT_TRUE(w16::map_drive('X', small, &error)) << error;
  std::strcpy(build_options.catalog_path, "X:\\NEBRO.DAT");
  std::strcpy(build_options.temp_catalog_path, "X:\\XWTEMP.TMP");
  files_in_root(8000);  // about 96 KiB of name lines
  EXPECT_EXIT(build_then_exit(), ::testing::ExitedWithCode(1),
              "\\[at D:\\\\START\\]");
  EXPECT_EQ(whole_program::read_file(small + "/NEBRO.DAT"), "previous\r\n");
  EXPECT_TRUE(std::filesystem::exists(small + "/XWTEMP.TMP"));
}

TEST_F(BuildFailureTest, KilledRunLeavesThePreviousOrTheNewCatalog) {
  for (int d = 0; d < 20; ++d)
    for (int i = 0; i < 300; ++i)
      write_file(f.host("D" + std::to_string(d) + "/F" + std::to_string(i)),
                 "");
  // The complete catalog, from a run that is not killed.
  ASSERT_TRUE(f.run_build());
  const std::string complete = f.catalog();
  ASSERT_GT(complete.size(), 20u * 300u * 4u);

  int previous_seen = 0, complete_seen = 0;
  for (int delay_us : {0, 200, 500, 1000, 2000, 4000, 7000, 10000, 15000, 20000,
                       30000, 50000, 80000, 120000, 200000}) {
    SCOPED_TRACE(delay_us);
    f.set_catalog("previous\r\n");
    std::filesystem::remove(f.catalog_dir() + "/XWTEMP.TMP");
    std::fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      f.run_build();
      _exit(0);
    }
    usleep(delay_us);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    std::string now = f.catalog();
    EXPECT_TRUE(now == "previous\r\n" || now == complete)
        << "catalog of " << now.size() << " bytes";
    previous_seen += now == "previous\r\n";
    complete_seen += now == complete;
  }
  // Not a requirement, but a kill schedule that never lands inside the walk
  // would test nothing: say so.
  if (previous_seen == 0 || complete_seen == 0)
    std::fprintf(stderr, "kills left previous %d, complete %d times\n",
                 previous_seen, complete_seen);
}

}  // namespace
}  // namespace build_test
