// Tests of the drive map, current drive and directories, and path
// resolution through aliases.
#include <sys/resource.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/dos/read_ahead.h"
#include "platform/dos/test_support.h"

namespace w16::dosfs {
namespace {

using testing::DosTest;
using testing::TempTree;

std::string cwd() {
  char buffer[263];
  const char* p = dos::getcwd(buffer, sizeof buffer);
  return p ? p : "(null)";
}

class DosPathTest : public DosTest {};

TEST_F(DosPathTest, DrivesCountAndCurrentDrive) {
  TempTree e, g;
  std::string error;
  EXPECT_EQ(dos::getdisk(), 3);
  ASSERT_TRUE(map_drive('g', g.root(), &error));
  ASSERT_TRUE(map_drive('E', e.root(), &error));
  EXPECT_EQ(dos::setdisk(3), 7);  // G: is the seventh drive
  EXPECT_EQ(dos::setdisk(4), 7);  // D: is not mapped: nothing changes
  EXPECT_EQ(dos::getdisk(), 3);
  EXPECT_EQ(dos::setdisk(7), 7);
  EXPECT_EQ(dos::getdisk(), 7);
  EXPECT_EQ(cwd(), "G:\\");
  EXPECT_EQ(dos::setdisk(27), 7);
  EXPECT_EQ(dos::setdisk(0), 7);
  EXPECT_EQ(dos::getdisk(), 7);

  // Without C: the lowest mapped drive is current at start.
  reset_drives();
  ASSERT_TRUE(map_drive('G', g.root(), &error));
  ASSERT_TRUE(map_drive('E', e.root(), &error));
  EXPECT_EQ(dos::getdisk(), 5);

  EXPECT_FALSE(map_drive('B', g.root(), &error));
  EXPECT_FALSE(map_drive('1', g.root(), &error));
  EXPECT_FALSE(map_drive('H', g.path("missing"), &error));
  EXPECT_FALSE(error.empty());
}

TEST_F(DosPathTest, ChdirAndGetcwdThroughAliasesInAnyCase) {
  tree.dir("Program Files/my.tools/bin");
  tree.file("Program Files/my.tools/bin/run me.exe", "MZ");
  struct Step {
    const char* chdir;
    int rc;
    const char* cwd;
  };
  const std::vector<Step> steps = {
      {"progra~1", 0, "C:\\PROGRA~1"},
      {"My~1.Too\\BIN", 0, "C:\\PROGRA~1\\MY~1.TOO\\BIN"},
      {"..", 0, "C:\\PROGRA~1\\MY~1.TOO"},
      {".\\bin\\.\\..\\BiN", 0, "C:\\PROGRA~1\\MY~1.TOO\\BIN"},
      {"\\", 0, "C:\\"},
      {"..", -1, "C:\\"},
      {"c:/PROGRA~1/my~1.too", 0, "C:\\PROGRA~1\\MY~1.TOO"},
      {"Program Files", -1, "C:\\PROGRA~1\\MY~1.TOO"},  // host names don't
      {"NOSUCH", -1, "C:\\PROGRA~1\\MY~1.TOO"},
      {"BIN\\RUNME~1.EXE", -1, "C:\\PROGRA~1\\MY~1.TOO"},  // a file
      {"", -1, "C:\\PROGRA~1\\MY~1.TOO"},
      {"Q:\\", -1, "C:\\PROGRA~1\\MY~1.TOO"},
      {"\\..\\PROGRA~1", -1, "C:\\PROGRA~1\\MY~1.TOO"},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(dos::chdir(s.chdir), s.rc) << s.chdir;
    EXPECT_EQ(cwd(), s.cwd) << s.chdir;
  }
  for (const char* name : {"bin\\runme~1.exe", "BIN/RUNME~1.EXE",
                           "c:\\progra~1\\MY~1.TOO\\bin\\RunMe~1.Exe"}) {
    int h = dos::open(name, dos::OPEN_READ);
    EXPECT_GE(h, 0) << name;
    char buf[4] = {};
    EXPECT_EQ(dos::read(h, buf, sizeof buf), 2);
    EXPECT_EQ(dos::close(h), 0);
  }
}

TEST_F(DosPathTest, ChdirWithDrivePrefixChangesThatDriveOnly) {
  TempTree d;
  d.dir("work");
  tree.dir("here");
  std::string error;
  ASSERT_TRUE(map_drive('D', d.root(), &error));
  ASSERT_EQ(dos::chdir("HERE"), 0);
  ASSERT_EQ(dos::chdir("D:WORK"), 0);
  EXPECT_EQ(dos::getdisk(), 3);
  EXPECT_EQ(cwd(), "C:\\HERE");
  dos::setdisk(4);
  EXPECT_EQ(cwd(), "D:\\WORK");
  // A relative path with a prefix starts at that drive's own directory.
  d.file("work/x.txt", "x");
  dos::setdisk(3);
  int h = dos::open("D:X.TXT", dos::OPEN_READ);
  EXPECT_GE(h, 0);
  dos::close(h);
}

TEST_F(DosPathTest, GetcwdFailsWhenThePathDoesNotFit) {
  tree.dir("abcdefgh/ijklmnop");
  ASSERT_EQ(dos::chdir("ABCDEFGH\\IJKLMNOP"), 0);
  const std::string full = "C:\\ABCDEFGH\\IJKLMNOP";  // 20 characters
  char buffer[64];
  EXPECT_EQ(dos::getcwd(buffer, 21), buffer);
  EXPECT_EQ(buffer, full);
  EXPECT_EQ(dos::getcwd(buffer, 20), nullptr);
  EXPECT_EQ(dos::getcwd(buffer, 0), nullptr);
  EXPECT_EQ(dos::getcwd(nullptr, 64), nullptr);
  dos::chdir("\\");
  EXPECT_EQ(dos::getcwd(buffer, 4), buffer);
  EXPECT_EQ(dos::getcwd(buffer, 3), nullptr);
}

int open_descriptors() {
  int n = 0;
  for (int fd = 0; fd < 4096; ++fd) n += ::fcntl(fd, F_GETFD) != -1;
  return n;
}

TEST_F(DosPathTest, DeepTreeBeyondTheWalkersLimitStillWorks) {
  const int descriptors = open_descriptors();
  // 40 levels of 8 characters: a path of more than 263 bytes.
  std::string rel;
  for (int i = 0; i < 40; ++i)
    rel += (rel.empty() ? "" : "/") + std::string("dirlevel");
  tree.dir(rel);
  for (int i = 0; i < 40; ++i) ASSERT_EQ(dos::chdir("DIRLEVEL"), 0) << i;
  char small[263];
  EXPECT_EQ(dos::getcwd(small, sizeof small), nullptr);
  char big[512];
  ASSERT_NE(dos::getcwd(big, sizeof big), nullptr);
  EXPECT_EQ(std::string(big).size(), 3 + 40 * 9 - 1);
  for (int i = 0; i < 40; ++i) {
    ASSERT_EQ(dos::chdir(".."), 0);
    find_record r;  // a search at every level on the way up
    dos::findfirst("*.*", &r, 0x16);
  }
  EXPECT_EQ(cwd(), "C:\\");
  // Directories held open along the way are let go, however deep: the
  // root stays open, and beside it only what the reading ahead holds (the
  // directories it has read, for the walk to enter through, within its
  // budget). A reader that has just ended closes the directory it read a
  // moment after it counts as idle: that is waited for (up to ten
  // seconds), a directory held for good is not.
  wait_read_ahead_idle();
  auto beyond = [&] {
    return open_descriptors() - int(read_ahead_stats().descriptors);
  };
  for (int i = 0; i < 2000 && beyond() > descriptors + 1; ++i) {
    ::usleep(5000);
  }
  EXPECT_LE(beyond(), descriptors + 1);
  EXPECT_LE(read_ahead_stats().descriptors, read_ahead_stats().budget);
  reset_drives();
  EXPECT_EQ(open_descriptors(), descriptors);
}

// Out of descriptors halfway down: the ones held higher up are given up,
// and opened again from their parents when the walk comes back to them.
TEST_F(DosPathTest, RunningOutOfDescriptorsLosesNoDirectory) {
  std::string rel;
  for (int i = 0; i < 30; ++i) {
    rel += (rel.empty() ? "" : "/") + std::string("level");
    tree.file(rel + "-file", "x");  // beside the next level
    tree.dir(rel);
  }
  tree.file(rel + "/bottom.txt", "at the bottom");
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Alone, and with workers that hold directories open to read ahead.
  for (int workers : {0, 3}) {
    SCOPED_TRACE(workers);
    EXPECT_EXIT(
        {
          set_read_ahead_workers(workers);
          struct rlimit limit;
          getrlimit(RLIMIT_NOFILE, &limit);
          limit.rlim_cur = std::min<rlim_t>(limit.rlim_cur, 64);
          int in_use = open_descriptors();
          limit.rlim_cur = rlim_t(in_use + 4);  // far fewer than 30 levels
          setrlimit(RLIMIT_NOFILE, &limit);
          int seen = 0;
          for (int i = 0; i < 30; ++i) {
            find_record r;
            for (int rc = dos::findfirst("*.*", &r, 0x16); rc == 0;
                 rc = dos::findnext(&r)) {
              ++seen;
            }
            if (dos::chdir("LEVEL") != 0) std::exit(10 + i);
          }
          int h = dos::open("BOTTOM.TXT", dos::OPEN_READ);
          char text[13] = {};
          if (h < 0 || dos::read(h, text, 13) != 13) std::exit(3);
          dos::close(h);
          for (int i = 0; i < 30; ++i) {
            if (dos::chdir("..") != 0) std::exit(4);
            find_record r;  // each level's file is still found where it was
            if (dos::findfirst("*.*", &r, 0x06) != 0) std::exit(5);
          }
          // The root lists the first level and its file; each level below
          // ".", "..", the next level and its file.
          std::exit(seen == 2 + 29 * 4 ? 0 : 6);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

}  // namespace
}  // namespace w16::dosfs
