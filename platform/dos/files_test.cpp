// Tests of binary files, unlink, rename and replace_file.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <random>
#include <string>

#include "platform/dos.h"
#include "platform/dos/listing.h"
#include "platform/dos/test_support.h"

namespace w16::dosfs {
namespace {

using testing::DosTest;
using testing::read_host;
using testing::TempTree;

class DosFileTest : public DosTest {};

TEST_F(DosFileTest, OpenSeekReadClose) {
  tree.file("data.bin", std::string("0123456789\r\nZ", 13));
  int h = dos::open("DATA.BIN", dos::OPEN_READ);
  ASSERT_GE(h, 5);  // never one of the standard handles
  char buf[16] = {};
  EXPECT_EQ(dos::lseek(h, -3, SEEK_END), 10);
  EXPECT_EQ(dos::read(h, buf, sizeof buf), 3);
  EXPECT_EQ(std::string(buf, 3), "\r\nZ");  // no translation
  EXPECT_EQ(dos::read(h, buf, sizeof buf), 0);
  EXPECT_EQ(dos::lseek(h, 2, SEEK_SET), 2);
  EXPECT_EQ(dos::lseek(h, 3, SEEK_CUR), 5);
  EXPECT_EQ(dos::read(h, buf, 2), 2);
  EXPECT_EQ(std::string(buf, 2), "56");
  EXPECT_EQ(dos::lseek(h, -1, SEEK_SET), -1);
  EXPECT_EQ(dos::lseek(h, 0, SEEK_CUR), 7);  // a refused seek moves nothing
  EXPECT_EQ(dos::close(h), 0);
  EXPECT_EQ(dos::close(h), -1);
  EXPECT_EQ(dos::read(h, buf, 1), -1);
  EXPECT_EQ(dos::lseek(h, 0, SEEK_SET), -1);
  EXPECT_EQ(dos::close(4), -1);
  EXPECT_EQ(dos::open("MISSING", dos::OPEN_READ), -1);
  tree.dir("sub");
  EXPECT_EQ(dos::open("SUB", dos::OPEN_READ), -1);
  // Open files are forgotten with the drives.
  int kept = dos::open("DATA.BIN", dos::OPEN_READ_WRITE);
  ASSERT_GE(kept, 0);
  reset_drives();
  EXPECT_EQ(dos::read(kept, buf, 1), -1);
}

TEST_F(DosFileTest, ReadOnlyFileRefusesEveryWriteEvenForRoot) {
  tree.file("ro.dat", "keep");
  ::chmod(tree.path("ro.dat").c_str(), 0444);
  EXPECT_EQ(dos::open("RO.DAT", dos::OPEN_READ_WRITE), -1);
  EXPECT_EQ(dos::open("RO.DAT", dos::OPEN_WRITE), -1);
  EXPECT_EQ(dos::fopen("RO.DAT", "w"), nullptr);
  EXPECT_EQ(dos::unlink("RO.DAT"), -1);
  tree.file("new.dat", "new");
  EXPECT_EQ(dos::replace_file("NEW.DAT", "RO.DAT"), -1);
  EXPECT_EQ(read_host(tree.path("ro.dat")), "keep");
  int h = dos::open("RO.DAT", dos::OPEN_READ);
  EXPECT_GE(h, 0);
  dos::close(h);
}

TEST_F(DosFileTest, UnlinkAndRenameAsInDos) {
  tree.file("a.txt", "a");
  tree.file("b.txt", "b");
  tree.dir("dir");
  EXPECT_EQ(dos::rename("A.TXT", "B.TXT"), -1);  // the new name exists
  EXPECT_EQ(dos::rename("a.txt", "b.TxT"), -1);  // in any case
  EXPECT_EQ(read_host(tree.path("b.txt")), "b");
  EXPECT_EQ(dos::rename("A.TXT", "DIR\\C.TXT"), 0);
  EXPECT_EQ(read_host(tree.path("dir/C.TXT")), "a");
  EXPECT_EQ(dos::rename("MISSING", "D.TXT"), -1);
  EXPECT_EQ(dos::rename("B.TXT", "not a 8.3 name"), -1);
  EXPECT_EQ(dos::unlink("B.TXT"), 0);
  EXPECT_EQ(dos::unlink("B.TXT"), -1);
  EXPECT_EQ(dos::unlink("DIR"), -1);
  EXPECT_EQ(::access(tree.path("dir").c_str(), F_OK), 0);
  // An unlisted host entry of the new name is not replaced either.
  ASSERT_EQ(::mkfifo(tree.path("PIPE").c_str(), 0644), 0);
  EXPECT_EQ(dos::rename("DIR\\C.TXT", "PIPE"), -1);
  EXPECT_EQ(read_host(tree.path("dir/C.TXT")), "a");
}

TEST_F(DosFileTest, ReplaceFileInstallsTheNewFile) {
  tree.file("XWTEMP.TMP", "new catalog");
  tree.file("nebro.dat", "old catalog");
  ASSERT_EQ(dos::replace_file("XWTEMP.TMP", "NEBRO.DAT"), 0);
  EXPECT_EQ(read_host(tree.path("nebro.dat")), "new catalog");
  EXPECT_NE(::access(tree.path("XWTEMP.TMP").c_str(), F_OK), 0);
  // With no old file the new name is made.
  tree.file("XWTEMP.TMP", "first");
  ASSERT_EQ(dos::replace_file("XWTEMP.TMP", "OTHER.DAT"), 0);
  EXPECT_EQ(read_host(tree.path("OTHER.DAT")), "first");
  EXPECT_EQ(dos::replace_file("MISSING", "OTHER.DAT"), -1);
  EXPECT_EQ(read_host(tree.path("OTHER.DAT")), "first");
}

// A link planted where the program writes is never written through: the
// temporary catalog cannot be opened, nor installed, and the file the link
// names keeps its bytes. A catalog that is a link is replaced as a link.
TEST_F(DosFileTest, NothingIsWrittenThroughALink) {
  TempTree outside;
  outside.file("mine", "someone's file");
  const std::string target = outside.path("mine");
  const std::string dangling = outside.path("made");
  tree.file("nebro.dat", "old catalog");
  struct Case {
    const char* what;
    std::string points_to;
  } cases[] = {{"a link to a file outside", target},
               {"a dangling link", dangling}};
  for (const Case& c : cases) {
    ::unlink(tree.path("XWTEMP.TMP").c_str());
    ASSERT_EQ(::symlink(c.points_to.c_str(), tree.path("XWTEMP.TMP").c_str()),
              0);
    forget_all_listings();
    EXPECT_EQ(dos::fopen("XWTEMP.TMP", "w"), nullptr) << c.what;
    EXPECT_EQ(dos::open("XWTEMP.TMP", dos::OPEN_WRITE), -1) << c.what;
    EXPECT_EQ(dos::open("XWTEMP.TMP", dos::OPEN_READ_WRITE), -1) << c.what;
    EXPECT_EQ(dos::replace_file("XWTEMP.TMP", "NEBRO.DAT"), -1) << c.what;
    EXPECT_EQ(read_host(tree.path("nebro.dat")), "old catalog") << c.what;
    struct stat st;
    ASSERT_EQ(::lstat(tree.path("nebro.dat").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << c.what;
  }
  EXPECT_EQ(read_host(target), "someone's file");
  EXPECT_NE(::access(dangling.c_str(), F_OK), 0);
  // Reading through a link to a file is as before.
  ASSERT_EQ(::unlink(tree.path("XWTEMP.TMP").c_str()), 0);
  ASSERT_EQ(::symlink(target.c_str(), tree.path("LINKED.TXT").c_str()), 0);
  forget_all_listings();
  int h = dos::open("LINKED.TXT", dos::OPEN_READ);
  EXPECT_GE(h, 0);
  dos::close(h);
  // The catalog as a link: the link itself gives way to the new catalog.
  ASSERT_EQ(::unlink(tree.path("nebro.dat").c_str()), 0);
  ASSERT_EQ(::symlink(target.c_str(), tree.path("NEBRO.DAT").c_str()), 0);
  tree.file("XWTEMP.TMP", "new catalog");
  forget_all_listings();
  ASSERT_EQ(dos::replace_file("XWTEMP.TMP", "NEBRO.DAT"), 0);
  struct stat st;
  ASSERT_EQ(::lstat(tree.path("NEBRO.DAT").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(read_host(tree.path("NEBRO.DAT")), "new catalog");
  EXPECT_EQ(read_host(target), "someone's file");
}

TEST_F(DosFileTest, ReplaceFileKilledAtRandomLeavesOldOrNew) {
  const std::string old_text(20000, 'o'), new_text(30000, 'n');
  tree.file("NEBRO.DAT", old_text);
  std::mt19937 rng(12345);
  for (int round = 0; round < 20; ++round) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Writes a complete new file and installs it, over and over.
      for (;;) {
        dos::FILE* f = dos::fopen("XWTEMP.TMP", "w");
        if (f == nullptr) ::_exit(1);
        for (int i = 0; i < 300; ++i)
          dos::fputs(std::string(100, 'n').c_str(), f);
        if (dos::fclose(f) != 0) ::_exit(2);
        if (dos::replace_file("XWTEMP.TMP", "NEBRO.DAT") != 0) ::_exit(3);
      }
    }
    ::usleep(1000 + rng() % 20000);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended with " << status;
    std::string now = read_host(tree.path("NEBRO.DAT"));
    ASSERT_TRUE(now == old_text || now == new_text)
        << "round " << round << ": " << now.size() << " bytes";
  }
}

}  // namespace
}  // namespace w16::dosfs
