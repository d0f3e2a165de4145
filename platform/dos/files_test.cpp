// Tests of binary files, unlink, rename and replace_file.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Writes `text` as a new temporary catalog and installs it.
bool write_and_install(const std::string& text) {
  dos::FILE* f = dos::fopen("XWTEMP.TMP", "w");
  if (f == nullptr) return false;
  bool written = dos::fputs(text.c_str(), f) >= 0;
  return dos::fclose(f) == 0 && written &&
         dos::replace_file("XWTEMP.TMP", "NEBRO.DAT") == 0;
}

// Whatever stands at the temporary catalog's name when no live writer holds
// it (a dead run's leftover, a hard link to a file elsewhere) gives way to
// a new file of the program's own: nothing outside is written, and the
// catalog shares its inode with nothing.
TEST_F(DosFileTest, TheTemporaryCatalogIsAlwaysANewFile) {
  TempTree outside;
  outside.file("kept", "someone's bytes");
  const ::mode_t mask = ::umask(022);
  struct Case {
    const char* what;
    bool hard_link;
  } cases[] = {{"a leftover of a dead run", false},
               {"a hard link to a file elsewhere", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::unlink(tree.path("XWTEMP.TMP").c_str());
    if (c.hard_link) {
      ASSERT_EQ(
          ::link(outside.path("kept").c_str(), tree.path("XWTEMP.TMP").c_str()),
          0);
    } else {
      tree.file("XWTEMP.TMP", "half a catalog of a run that was killed");
      ::chmod(tree.path("XWTEMP.TMP").c_str(), 0666);
    }
    forget_all_listings();
    ASSERT_TRUE(write_and_install("new catalog"));
    EXPECT_EQ(read_host(outside.path("kept")), "someone's bytes");
    struct stat st;
    ASSERT_EQ(::stat(tree.path("NEBRO.DAT").c_str(), &st), 0);
    EXPECT_EQ(read_host(tree.path("NEBRO.DAT")), "new catalog");
    EXPECT_EQ(st.st_nlink, 1u);
    EXPECT_EQ(st.st_mode & 07777, 0600u);  // a new catalog is private
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_NE(::access(tree.path("XWTEMP.TMP").c_str(), F_OK), 0);
  }
  ::umask(mask);
}

// A file at the name that another writer holds under its lock is a live
// run's: the open fails, and nothing of it is touched or deleted.
TEST_F(DosFileTest, ATemporaryCatalogThatALiveWriterHoldsIsLeftAlone) {
  tree.file("XWTEMP.TMP", "another run's catalog, being written");
  tree.file("NEBRO.DAT", "previous catalog");
  int other = ::open(tree.path("XWTEMP.TMP").c_str(), O_RDONLY);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  forget_all_listings();
  EXPECT_EQ(dos::fopen("XWTEMP.TMP", "w"), nullptr);
  EXPECT_EQ(read_host(tree.path("XWTEMP.TMP")),
            "another run's catalog, being written");
  // Once the writer is gone, its file is a leftover like any other.
  ::close(other);
  forget_all_listings();
  ASSERT_TRUE(write_and_install("mine"));
  EXPECT_EQ(read_host(tree.path("NEBRO.DAT")), "mine");
}

// The file written is installed or deleted only while the name still
// refers to it: a file put there since (by another writer or by hand) is
// neither installed as the catalog nor deleted.
TEST_F(DosFileTest, OnlyTheFileWrittenIsInstalledOrDeleted) {
  tree.file("NEBRO.DAT", "previous catalog");
  for (bool install : {true, false}) {
    SCOPED_TRACE(install ? "install" : "delete");
    dos::FILE* f = dos::fopen("XWTEMP.TMP", "w");
    ASSERT_NE(f, nullptr);
    dos::fputs("my catalog", f);
    ASSERT_EQ(dos::fclose(f), 0);
    // Swapped behind the program's back.
    ASSERT_EQ(::unlink(tree.path("XWTEMP.TMP").c_str()), 0);
    tree.file("XWTEMP.TMP", "someone else's file");
    forget_all_listings();
    if (install) {
      EXPECT_EQ(dos::replace_file("XWTEMP.TMP", "NEBRO.DAT"), -1);
    } else {
      EXPECT_EQ(dos::unlink("XWTEMP.TMP"), -1);
    }
    EXPECT_EQ(read_host(tree.path("NEBRO.DAT")), "previous catalog");
    EXPECT_EQ(read_host(tree.path("XWTEMP.TMP")), "someone else's file");
    ASSERT_EQ(::unlink(tree.path("XWTEMP.TMP").c_str()), 0);
    forget_all_listings();
  }
}

// Root in a shared sticky directory: a file that another user put at the
// name (mode 666) does not become the catalog; the catalog is root's own.
TEST_F(DosFileTest, AnotherUsersFileAtTheNameGivesWay) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant another's file";
  ASSERT_EQ(::chmod(tree.root().c_str(), 01777), 0);
  tree.file("XWTEMP.TMP", "planted");
  ASSERT_EQ(::chown(tree.path("XWTEMP.TMP").c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(tree.path("XWTEMP.TMP").c_str(), 0666), 0);
  forget_all_listings();
  const ::mode_t mask = ::umask(022);
  ASSERT_TRUE(write_and_install("root's catalog"));
  ::umask(mask);
  struct stat st;
  ASSERT_EQ(::stat(tree.path("NEBRO.DAT").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(read_host(tree.path("NEBRO.DAT")), "root's catalog");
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
