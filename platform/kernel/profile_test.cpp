// Tests of the KERNEL profile calls on host files: the settings file's reads
// and writes, missing files, truncation, symbolic links, permissions and
// readers that run while the file is rewritten.
#include "platform/kernel/profile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "platform/kernel/windows_dir.h"
#include "platform/win16.h"
#include "testing/temp_tree.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void spit(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A scratch directory whose "win" subdirectory is the Windows directory.
class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = tree_.path();
    win_ = root_ + "/win";
    fs::create_directory(win_);
    saved_ = w16::windows_directory();
    w16::set_windows_directory(win_);
  }
  void TearDown() override { w16::set_windows_directory(saved_); }
  std::string ini() const { return win_ + "/DAVUZOZO.INI"; }
  std::string get(const char* section, const char* key, const char* def,
                  int size = 128, const char* file = "DAVUZOZO.INI") {
    std::string buffer(size, '\x7f');
    int n =
        GetPrivateProfileString(section, key, def, buffer.data(), size, file);
    EXPECT_EQ(buffer[n], '\0');
    buffer.resize(n);
    return buffer;
  }
  std::vector<std::string> win_entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(win_)) {
      names.push_back(e.path().filename().string());
    }
    return names;
  }

  testing_support::TempTree tree_;
  std::string root_, win_, saved_;
};

// The settings file as the search program and this program share it: the
// reads and writes the drive dialog makes leave everything else in place.
TEST_F(ProfileTest, SettingsReadsAndWritesKeepEveryOtherByte) {
  const std::string before =
      "; shared by the search program\r\n"
      "[DavuzOzo]\r\n"
      "Nebrodir=d:\\cat\r\n"
      "Window=10 20 300 200\r\n"
      "\r\n"
      "[VuRurEdu]\r\n"
      "Xwsearch=C,D\r\n"
      "dozips=NO\r\n"
      "; archives\r\n"
      "\r\n"
      "[Colors]\r\n"
      "Back=blue\r\n";
  spit(ini(), before);

  EXPECT_EQ(get("DavuzOzo", "Nebrodir", "c:\\", 20), "d:\\cat");
  EXPECT_EQ(get("VuRurEdu", "Xwsearch", "NO", 48), "C,D");
  EXPECT_EQ(get("VuRurEdu", "dozips", "NO", 30), "NO");
  EXPECT_EQ(get("VuRurEdu", "doarcs", "NO", 30), "NO");

  EXPECT_TRUE(
      WritePrivateProfileString("VuRurEdu", "Dozips", "YES", "DAVUZOZO.INI"));
  EXPECT_TRUE(
      WritePrivateProfileString("VuRurEdu", "Doarcs", "YES", "DAVUZOZO.INI"));
  EXPECT_TRUE(
      WritePrivateProfileString("VuRurEdu", "Xwsearch", "", "DAVUZOZO.INI"));
  EXPECT_EQ(slurp(ini()),
            "; shared by the search program\r\n"
            "[DavuzOzo]\r\n"
            "Nebrodir=d:\\cat\r\n"
            "Window=10 20 300 200\r\n"
            "\r\n"
            "[VuRurEdu]\r\n"
            "Xwsearch=\r\n"
            "dozips=YES\r\n"
            "Doarcs=YES\r\n"
            "; archives\r\n"
            "\r\n"
            "[Colors]\r\n"
            "Back=blue\r\n");
  EXPECT_EQ(get("VuRurEdu", "dozips", "NO"), "YES");
  EXPECT_EQ(get("VuRurEdu", "doarcs", "NO"), "YES");
  EXPECT_EQ(get("VuRurEdu", "Xwsearch", "NO"), "");
  EXPECT_EQ(win_entries(), std::vector<std::string>{"DAVUZOZO.INI"})
      << "no file is left beside the settings file";
}

TEST_F(ProfileTest, LineFeedFileKeepsItsLineEnds) {
  spit(ini(), "[DavuzOzo]\nNebrodir=c:\\\n");
  EXPECT_TRUE(
      WritePrivateProfileString("VuRurEdu", "Dozips", "NO", "DAVUZOZO.INI"));
  EXPECT_EQ(slurp(ini()),
            "[DavuzOzo]\nNebrodir=c:\\\n\n[VuRurEdu]\nDozips=NO\n");
}

TEST_F(ProfileTest, MissingFileReadsDefaultsAndFirstWriteCreatesItInCrLf) {
  EXPECT_EQ(get("DavuzOzo", "Nebrodir", "c:\\", 20), "c:\\");
  EXPECT_EQ(get("VuRurEdu", "dozips", nullptr), "");
  EXPECT_TRUE(win_entries().empty()) << "reading creates nothing";

  // A fresh set-up: not even the Windows directory exists yet.
  fs::remove(win_);
  EXPECT_TRUE(
      WritePrivateProfileString("VuRurEdu", "Dozips", "YES", "DAVUZOZO.INI"));
  EXPECT_TRUE(
      WritePrivateProfileString("VuRurEdu", "Doarcs", "NO", "DAVUZOZO.INI"));
  EXPECT_EQ(slurp(ini()), "[VuRurEdu]\r\nDozips=YES\r\nDoarcs=NO\r\n");
}

TEST_F(ProfileTest, LongValuesAreCutToTheBufferLessOne) {
  spit(ini(), "[s]\r\nk=ABCDEFG\r\n");
  struct Case {
    int size;
    const char* expected;
  };
  const Case cases[] = {{1, ""},       {2, "A"},       {4, "ABC"},
                        {7, "ABCDEF"}, {8, "ABCDEFG"}, {100, "ABCDEFG"}};
  for (const Case& c : cases) {
    EXPECT_EQ(get("s", "k", "x", c.size), c.expected) << c.size;
    EXPECT_EQ(get("s", "missing", "0123456789", c.size),
              std::string("0123456789").substr(0, c.size - 1))
        << "a default is cut the same way, size " << c.size;
  }
  char untouched = 'z';
  EXPECT_EQ(
      GetPrivateProfileString("s", "k", "", &untouched, 0, "DAVUZOZO.INI"), 0);
  EXPECT_EQ(untouched, 'z');
}

TEST_F(ProfileTest, BareNamesIgnoreCaseAndSlashedNamesAreHostPaths) {
  spit(win_ + "/davuzozo.ini", "[s]\nk=lower\n");
  EXPECT_EQ(get("s", "k", ""), "lower");
  EXPECT_TRUE(WritePrivateProfileString("s", "k", "new", "DAVUZOZO.INI"));
  EXPECT_EQ(win_entries(), std::vector<std::string>{"davuzozo.ini"});
  EXPECT_EQ(slurp(win_ + "/davuzozo.ini"), "[s]\nk=new\n");

  const std::string host = root_ + "/elsewhere.ini";
  EXPECT_TRUE(
      WritePrivateProfileString("Drives", "C", "/home/me", host.c_str()));
  EXPECT_EQ(get("drives", "c", "", 64, host.c_str()), "/home/me");
}

TEST_F(ProfileTest, SymlinkedFileIsReplacedAtItsTargetKeepingPermissions) {
  fs::create_directory(root_ + "/shared");
  const std::string target = root_ + "/shared/DAVUZOZO.INI";
  spit(target, "[DavuzOzo]\r\nNebrodir=e:\\\r\n");
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  fs::create_symlink("../shared/DAVUZOZO.INI", ini());

  EXPECT_TRUE(
      WritePrivateProfileString("VuRurEdu", "Dozips", "YES", "DAVUZOZO.INI"));
  EXPECT_TRUE(fs::is_symlink(ini()));
  EXPECT_EQ(fs::read_symlink(ini()), "../shared/DAVUZOZO.INI");
  EXPECT_EQ(slurp(target),
            "[DavuzOzo]\r\nNebrodir=e:\\\r\n\r\n[VuRurEdu]\r\nDozips=YES\r\n");
  struct stat st;
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(win_entries(), std::vector<std::string>{"DAVUZOZO.INI"});

  // A link whose target does not exist yet: the target is made.
  fs::remove(target);
  EXPECT_TRUE(WritePrivateProfileString("s", "k", "v", "DAVUZOZO.INI"));
  EXPECT_TRUE(fs::is_symlink(ini()));
  EXPECT_EQ(slurp(target), "[s]\r\nk=v\r\n");
}

// In a sticky directory that every user may write, a link that another
// user planted at the settings file's name is never followed to replace
// what it names; the user's own link is.
TEST_F(ProfileTest, AnotherUsersLinkInAStickyDirectoryIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to plant another's link";
  const std::string secret = root_ + "/secret";
  spit(secret, "root's own\n");
  ASSERT_EQ(chmod(win_.c_str(), 01777), 0);
  fs::create_symlink(secret, ini());
  ASSERT_EQ(lchown(ini().c_str(), 65534, 65534), 0);
  EXPECT_FALSE(WritePrivateProfileString("s", "k", "v", "DAVUZOZO.INI"));
  EXPECT_EQ(slurp(secret), "root's own\n");

  ASSERT_EQ(lchown(ini().c_str(), 0, 0), 0);
  EXPECT_TRUE(WritePrivateProfileString("s", "k", "v", "DAVUZOZO.INI"));
  EXPECT_EQ(slurp(secret), "root's own\n\n[s]\nk=v\n");
}

TEST_F(ProfileTest, RewrittenFileKeepsItsPermissions) {
  spit(ini(), "[s]\nk=1\n");
  ASSERT_EQ(chmod(ini().c_str(), 0604), 0);
  EXPECT_TRUE(WritePrivateProfileString("s", "k", "2", "DAVUZOZO.INI"));
  struct stat st;
  ASSERT_EQ(stat(ini().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
}

// Writes that cannot be stored, or whose file cannot be replaced, fail and
// leave the file as it was.
TEST_F(ProfileTest, FailedWritesChangeNothing) {
  const std::string before = "[s]\r\nk=1\r\n";
  spit(ini(), before);
  struct Case {
    const char* what;
    const char* section;
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {"null value", "s", "k", nullptr},
      {"null key", "s", nullptr, "v"},
      {"null section", nullptr, "k", "v"},
      {"line break in the value", "s", "k", "a\r\nb=c"},
      {"'=' in the key", "s", "k=x", "v"},
      {"']' in the section", "s]x", "k", "v"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(
        WritePrivateProfileString(c.section, c.key, c.value, "DAVUZOZO.INI"))
        << c.what;
    EXPECT_EQ(slurp(ini()), before) << c.what;
  }

  // Read-only, as DOS sees it: the owner lacks write permission. This holds
  // for root too.
  ASSERT_EQ(chmod(ini().c_str(), 0444), 0);
  EXPECT_FALSE(WritePrivateProfileString("s", "k", "2", "DAVUZOZO.INI"));
  EXPECT_EQ(slurp(ini()), before);
  EXPECT_EQ(get("s", "k", ""), "1") << "a read-only file still reads";
  EXPECT_EQ(win_entries(), std::vector<std::string>{"DAVUZOZO.INI"});
}

TEST_F(ProfileTest, SettingsFileThatIsNoFileReadsDefaultsAndRefusesWrites) {
  fs::create_directory(ini());
  EXPECT_EQ(get("s", "k", "dflt"), "dflt");
  EXPECT_FALSE(WritePrivateProfileString("s", "k", "v", "DAVUZOZO.INI"));
  EXPECT_TRUE(fs::is_directory(ini()));
}

// Runs `write` with an ordinary user's rights: as root, in a child that
// drops to nobody. Returns what the write returned (-1: could not run it).
int as_ordinary_user(const std::function<BOOL()>& write) {
  if (geteuid() != 0) return write();
  pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    _exit(write() ? 1 : 0);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) > 1) {
    return -1;
  }
  return WEXITSTATUS(status);
}

TEST_F(ProfileTest, UnwritableDirectoryFailsTheWriteAndLeavesNoTemporary) {
  spit(ini(), "[s]\nk=1\n");
  ASSERT_EQ(chmod(ini().c_str(), 0666), 0);
  ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
  ASSERT_EQ(chmod(win_.c_str(), 0555), 0);
  EXPECT_EQ(as_ordinary_user([] {
              return WritePrivateProfileString("s", "k", "2", "DAVUZOZO.INI");
            }),
            0);
  EXPECT_EQ(slurp(ini()), "[s]\nk=1\n");
  EXPECT_EQ(win_entries(), std::vector<std::string>{"DAVUZOZO.INI"});
}

// A save that was killed left its new file beside the settings (shared
// with the search program): the next save removes it. One that a live save
// holds under its lock stays.
TEST_F(ProfileTest, ASaveRemovesTheNewFilesOfKilledSaves) {
  spit(ini(), "[s]\nk=1\n");
  const std::string dead = win_ + "/.DAVUZOZO.INI.new-999999-0";
  const std::string live = win_ + "/.DAVUZOZO.INI.new-999998-0";
  const std::string other = win_ + "/.OTHER.INI.new-999999-0";
  spit(dead, "[s]\nk=half");
  spit(live, "[s]\nk=being written");
  spit(other, "not this file's");
  int holder = ::open(live.c_str(), O_RDONLY);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  EXPECT_NE(WritePrivateProfileString("s", "k", "2", "DAVUZOZO.INI"), 0);
  EXPECT_EQ(slurp(ini()), "[s]\nk=2\n");
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(live));
  EXPECT_TRUE(fs::exists(other));
  ::close(holder);
  EXPECT_NE(WritePrivateProfileString("s", "k", "3", "DAVUZOZO.INI"), 0);
  EXPECT_FALSE(fs::exists(live));
}

// A file of millions of blank lines reads and writes like any other (one
// pass over its bytes, nothing kept per line); one larger than any settings
// file reads as defaults and is never rewritten.
TEST_F(ProfileTest, HugeFilesCostTheirBytesAndAbsurdOnesAreLeftAlone) {
  std::string blank(10 << 20, '\n');
  spit(ini(), "[s]\nk=1\n" + blank + "[t]\nj=2\n");
  EXPECT_EQ(get("t", "j", "none"), "2");
  EXPECT_NE(WritePrivateProfileString("s", "new", "3", "DAVUZOZO.INI"), 0);
  EXPECT_EQ(get("s", "new", "none"), "3");
  EXPECT_EQ(slurp(ini()), "[s]\nk=1\nnew=3\n" + blank + "[t]\nj=2\n");
  const std::string absurd = "[s]\nk=1\n" + std::string(40 << 20, '\n');
  spit(ini(), absurd);
  EXPECT_EQ(get("s", "k", "default"), "default");
  EXPECT_EQ(WritePrivateProfileString("s", "k", "2", "DAVUZOZO.INI"), 0);
  EXPECT_EQ(slurp(ini()).size(), absurd.size());
}

// A reader in another thread reads a key at the start and one at the very
// end of a large file while the file is rewritten again and again: every
// read must see a whole file, old or new.
TEST_F(ProfileTest, ReadersNeverSeeAHalfWrittenFile) {
  std::string padding;
  for (int i = 0; i < 4000; ++i) {
    padding += "; padding line " + std::to_string(i) + " of the comment\r\n";
  }
  spit(ini(), "[first]\r\nk=A\r\n" + padding + "[last]\r\nk=A\r\n");

  std::atomic<bool> done{false};
  std::atomic<int> torn{0}, reads{0};
  std::thread reader([&] {
    while (!done) {
      char first[8], last[8];
      GetPrivateProfileString("first", "k", "-", first, sizeof first,
                              "DAVUZOZO.INI");
      GetPrivateProfileString("last", "k", "-", last, sizeof last,
                              "DAVUZOZO.INI");
      if (std::string(first) == "-" || std::string(last) == "-") ++torn;
      ++reads;
    }
  });
  for (int i = 0; i < 200 || reads < 200; ++i) {
    const char* value = i % 2 ? "A" : "BB";
    ASSERT_TRUE(WritePrivateProfileString("last", "k", value, "DAVUZOZO.INI"));
  }
  done = true;
  reader.join();
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
}

TEST_F(ProfileTest, ReadProfileSectionListsTheDriveMap) {
  const std::string w16_ini = root_ + "/W16.INI";
  spit(w16_ini,
       "[Drives]\r\nC=/home/me\r\n; E=/old\r\nd = /srv/a b\r\n[Other]\r\n"
       "F=/x\r\n");
  std::vector<std::pair<std::string, std::string>> entries;
  std::string error;
  ASSERT_TRUE(w16::read_profile_section(w16_ini, "drives", &entries, &error));
  EXPECT_EQ(entries, (decltype(entries){{"C", "/home/me"}, {"d", "/srv/a b"}}));

  ASSERT_TRUE(w16::read_profile_section(root_ + "/none.ini", "Drives", &entries,
                                        &error));
  EXPECT_TRUE(entries.empty()) << "a missing file is no error";

  EXPECT_FALSE(w16::read_profile_section(win_, "Drives", &entries, &error));
  EXPECT_NE(error.find(win_), std::string::npos) << error;
}

}  // namespace
