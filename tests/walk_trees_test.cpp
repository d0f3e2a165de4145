// Whole-program walks of trees that stretch the host: host paths longer
// than the host allows a path to be, few descriptors, directories that
// cannot be entered, and any number of workers reading ahead.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "testing/program_run.h"

namespace whole_program {
namespace {

// Removes the entry `name` of the directory open as `parent`, and all
// below it, through descriptors (no path is ever longer than one name).
void remove_at(int parent, const char* name) {
  struct stat st;
  if (::fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    // Opened for the removal; one that stays closed fails the open below.
    [[maybe_unused]] int opened = ::fchmodat(parent, name, 0700, 0);
    int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (fd >= 0) {
      DIR* d = ::fdopendir(fd);
      std::vector<std::string> names;
      while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
      }
      for (const std::string& n : names) remove_at(::dirfd(d), n.c_str());
      ::closedir(d);
    }
    ::unlinkat(parent, name, AT_REMOVEDIR);
  } else {
    ::unlinkat(parent, name, 0);
  }
}

// A host directory worked on through its descriptor, so that a tree may go
// deeper than any host path can reach. Made directories are stamped an
// hour back once `age` is called, as a tree left alone for a while is (the
// listings read ahead are used only then).
class HostDir {
 public:
  explicit HostDir(const std::string& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_DIRECTORY)) {}
  HostDir(HostDir&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  ~HostDir() {
    if (fd_ >= 0) ::close(fd_);
  }
  HostDir dir(const std::string& name, mode_t mode = 0755) const {
    ::mkdirat(fd_, name.c_str(), 0755);
    HostDir d(::openat(fd_, name.c_str(), O_RDONLY | O_DIRECTORY));
    if (mode != 0755) {
      EXPECT_EQ(::fchmodat(fd_, name.c_str(), mode, 0), 0);
    }
    return d;
  }
  void file(const std::string& name, const std::string& content) const {
    int f = ::openat(fd_, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (f < 0) return;
    if (::write(f, content.data(), content.size()) < 0) {
    }
    ::close(f);
  }
  void age(const std::string& name = ".") const {
    struct timespec t[2];
    clock_gettime(CLOCK_REALTIME, &t[0]);
    t[0].tv_sec -= 3600;
    t[1] = t[0];
    ::utimensat(fd_, name.c_str(), t, AT_SYMLINK_NOFOLLOW);
  }
  bool ok() const { return fd_ >= 0; }

 private:
  explicit HostDir(int fd) : fd_(fd) {}
  int fd_;
};

// An archive made by the zip tool, with the members a.txt and b/c.txt.
std::string zip_made_by_zip(const TempDir& scratch) {
  write_file(scratch / "z/a.txt", "alpha");
  write_file(scratch / "z/b/c.txt", "gamma");
  std::string cmd = "cd '" + scratch.path() +
                    "/z' && zip -q -D made.zip a.txt b/c.txt 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return "";
  return read_file(scratch / "z/made.zip");
}

const char kSettings[] =
    "[DavuzOzo]\r\nNebrodir=D:\\\r\n"
    "[VuRurEdu]\r\nXwsearch=C\r\ndozips=YES\r\ndoarcs=NO\r\n";

// A run with fewer descriptors than the walk would hold on its own.
const std::vector<std::string> kFewDescriptors = {
    "/bin/sh", "-c", "ulimit -n 64 && exec \"$0\" \"$@\""};

class WalkTreesTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    write_file(program.home + "/DAVUZOZO.INI", kSettings);
  }
  void TearDown() override {
    // The tree may be deeper than a path can name: removed by descriptor.
    int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    remove_at(fd, "tree");
    ::close(fd);
  }
  // The catalog of one completed run, or "" (with a failure) when the run
  // did not complete.
  std::string build() {
    ::unlink((catalog_dir + "/NEBRO.DAT").c_str());
    RunResult r = program.run("click 1\n");
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_TRUE(log_has(r.log, "finished")) << ::testing::PrintToString(r.log);
    return read_file(catalog_dir + "/NEBRO.DAT");
  }

  TempDir scratch;
};

// Each level's host name is 103 bytes long and is shown as DK~1: 40 levels
// make a host path of more than 4,096 bytes and a DOS path of 203.
const std::string kLongName = "d" + std::string(101, ' ') + "k";
constexpr int kLevels = 40;

void make_chain(const HostDir& parent, int level, const std::string& zip) {
  HostDir d = parent.dir(kLongName);
  d.file("file.txt", "x");
  if (level == kLevels) {
    d.file("deep.zip", zip);
  } else {
    make_chain(d, level + 1, zip);
  }
  d.age();
}

TEST_F(WalkTreesTest, HostPathBeyondTheHostLimitIsCataloguedWholeArchivesToo) {
  std::string zip = zip_made_by_zip(scratch);
  ASSERT_FALSE(zip.empty()) << "zip is not installed";
  {
    HostDir root(tree);
    ASSERT_TRUE(root.ok());
    make_chain(root, 1, zip);
    root.age();
  }
  std::string expected = "(Dir)C:\\\r\n";
  std::string path = "C:\\";
  for (int level = 1; level <= kLevels; ++level) {
    path += "DK~1\\";
    expected += "(Dir)" + path + "\r\n";
    if (level == kLevels) {
      expected +=
          "(AorZ)Deep.Zip\r\nA.Txt\r\nC.Txt\r\n(EndAorZ)\r\nDeep.Zip\r\n";
    }
    expected += "File.Txt\r\n";
  }
  ASSERT_GT(tree.size() + kLevels * (kLongName.size() + 1), 4096u);

  struct Case {
    const char* what;
    std::vector<std::string> prefix;
    const char* workers;
  };
  const Case cases[] = {
      {"as it is", {}, nullptr},
      {"with 64 descriptors", kFewDescriptors, nullptr},
      {"with 64 descriptors, no reading ahead", kFewDescriptors, "0"},
      {"with 64 descriptors, 8 workers", kFewDescriptors, "8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    program.launcher = c.prefix;
    program.env.clear();
    if (c.workers) program.env["W16_READ_AHEAD"] = c.workers;
    EXPECT_EQ(build(), expected);
  }
}

TEST_F(WalkTreesTest, CatalogIsTheSameWithAnyNumberOfWorkers) {
  std::string zip = zip_made_by_zip(scratch);
  ASSERT_FALSE(zip.empty()) << "zip is not installed";
  int dirs = 1;
  {
    // Wide, with long and short names, archives here and there, and a
    // chain deeper than the descriptors a run may hold.
    HostDir root(tree);
    for (int a = 0; a < 24; ++a) {
      std::string an =
          a % 3 ? "dir" + std::to_string(a) : "Long dir " + std::to_string(a);
      HostDir d = root.dir(an);
      ++dirs;
      for (int b = 0; b < 3; ++b) {
        HostDir s = d.dir("sub" + std::to_string(b));
        ++dirs;
        for (int f = 0; f < 12; ++f) {
          s.file(f % 4 ? "file" + std::to_string(f) + ".txt"
                       : "a long file name " + std::to_string(f) + ".text",
                 std::string(f, 'x'));
        }
        if (b == 1) s.file("pack.zip", zip);
        s.age();
      }
      d.age();
    }
    std::vector<HostDir> chain;
    chain.push_back(root.dir("chain"));
    ++dirs;
    for (int level = 0; level < 30; ++level) {
      chain.back().file("at" + std::to_string(level), "x");
      chain.push_back(chain.back().dir("c"));
      ++dirs;
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) it->age();
    root.age();
  }
  program.env["W16_READ_AHEAD"] = "0";
  const std::string alone = build();
  std::size_t dir_lines = 0;
  for (std::size_t at = alone.find("(Dir)"); at != std::string::npos;
       at = alone.find("(Dir)", at + 1)) {
    ++dir_lines;
  }
  EXPECT_EQ(dir_lines, std::size_t(dirs));
  EXPECT_NE(alone.find("(AorZ)Pack.Zip\r\nA.Txt\r\nC.Txt\r\n(EndAorZ)"),
            std::string::npos);
  for (const char* workers : {"1", "3", "8"}) {
    SCOPED_TRACE(workers);
    program.env["W16_READ_AHEAD"] = workers;
    EXPECT_EQ(build(), alone);
  }
  program.launcher = kFewDescriptors;
  program.env["W16_READ_AHEAD"] = "8";
  EXPECT_EQ(build(), alone) << "with 64 descriptors";
}

// A directory that may not be read, and one that may be read but not
// searched, are passed over with everything below them; their parent and
// their siblings are walked on. Permissions bind only an ordinary user: as
// root the run is made as nobody.
TEST_F(WalkTreesTest,
       DirectoriesThatCannotBeEnteredArePassedOverWithTheirSubtrees) {
  std::string why_not;
  if (!run_as_other_user(&why_not)) GTEST_SKIP() << why_not;
  {
    HostDir root(tree);
    HostDir a = root.dir("a");
    a.file("one.txt", "1");
    for (const char* closed : {"b", "c"}) {
      HostDir d = root.dir(closed);
      d.file("hidden.txt", "h");
      HostDir below = d.dir("below");
      below.file("deep.txt", "d");
    }
    HostDir e = root.dir("e");
    e.file("two.txt", "2");
    // A link to a file behind a closed door: the link is not listed, and
    // its directory is walked all the same.
    ASSERT_EQ(::symlink((tree + "/c/hidden.txt").c_str(),
                        (tree + "/e/link.txt").c_str()),
              0);
    root.dir("f");  // empty, and not searchable below
    ::chmod((tree + "/b").c_str(), 0644);
    ::chmod((tree + "/c").c_str(), 0);
    ::chmod((tree + "/f").c_str(), 0644);
    root.age();
  }
  for (const char* workers : {"0", "4"}) {
    SCOPED_TRACE(workers);
    program.env["W16_READ_AHEAD"] = workers;
    EXPECT_EQ(build(),
              "(Dir)C:\\\r\n"
              "(Dir)C:\\A\\\r\n"
              "One.Txt\r\n"
              "(Dir)C:\\E\\\r\n"
              "Two.Txt\r\n");
  }
}

}  // namespace
}  // namespace whole_program
