// Whole-program tests of the catalog directory as several writers and a
// failing disk meet it: copies of the program with platform directories
// of their own writing into one catalog directory, what may stand at the
// temporary catalog's name, and a tree that cannot be read whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "testing/other_user.h"
#include "testing/program_run.h"

namespace whole_program {
namespace {

const char kSettings[] =
    "[DavuzOzo]\r\nNebrodir=D:\\\r\n[VuRurEdu]\r\nXwsearch=C\r\n";
const char kBusy[] = "vururedu: Cannot open temporary data file!\n";

// `files` files named after `prefix`, 40 to a directory, some directories
// nested, so that copies given different prefixes write different
// catalogs.
void make_tree(const std::string& root, const std::string& prefix, int files) {
  for (int i = 0; i < files; ++i) {
    const int d = i / 40;
    const std::string sub =
        d == 0 ? "" : "/D" + std::to_string(d % 8) + "/S" + std::to_string(d);
    write_file(root + sub + "/" + prefix + std::to_string(i) + ".TXT", "x");
  }
}

bool finished(const RunResult& r) {
  return r.exit_status == 0 && log_has(r.log, "RiVizer finished");
}
bool refused(const RunResult& r) {
  return r.exit_status == 0 && r.err == kBusy &&
         find_show(r.log, "NBROBUILD").empty();
}

class SharedCatalogTest : public ProgramTest {
 protected:
  // A copy of the program with a platform directory of its own, walking
  // `tree_dir` as C: and writing into `catalog_dir_` as D:.
  Program copy(const std::string& name, const std::string& tree_dir,
               const std::string& catalog_dir_) {
    Program p;
    p.home = dir / ("home-" + name);
    make_dirs(p.home);
    write_file(p.home + "/DAVUZOZO.INI", kSettings);
    p.drives = {{'C', tree_dir}, {'D', catalog_dir_}};
    return p;
  }
};

// Two copies with their own platform directories started together on one
// catalog directory, many times over trees of three sizes: the catalog is
// at every moment the previous one or one copy's whole catalog, and in
// the end the catalog of a copy that finished, byte for byte as that copy
// writes it alone; a copy that found the directory busy says so and
// writes nothing.
TEST_F(SharedCatalogTest, TwoCopiesOnOneCatalogDirectoryNeverTearIt) {
  const int kSizes[] = {4, 400, 4000};
  constexpr int kTrials = 6;  // run side by side, each in its own directory
  const std::string previous = "previous\r\n";
  int overlapped = 0;
  for (int size : kSizes) {
    SCOPED_TRACE("tree of " + std::to_string(size) + " files");
    const std::string s = std::to_string(size);
    const std::string tree_a = dir / ("a" + s), tree_b = dir / ("b" + s);
    make_tree(tree_a, "A", size);
    make_tree(tree_b, "B", size);
    // Each copy alone.
    std::string alone[2];
    {
      RunResult solo[2];
      std::thread runs[2];
      for (int k = 0; k < 2; ++k) {
        runs[k] = std::thread([&, k] {
          const std::string name = "solo" + s + "ab"[k];
          make_dirs(dir / name);
          solo[k] = copy(name, k == 0 ? tree_a : tree_b, dir / name)
                        .run("click 1\nclick 1\n");
          alone[k] = read_file(dir / (name + "/NEBRO.DAT"));
        });
      }
      for (int k = 0; k < 2; ++k) {
        runs[k].join();
        ASSERT_TRUE(finished(solo[k])) << solo[k].err;
      }
      ASSERT_NE(alone[0], alone[1]);
    }
    std::vector<std::string> cat_dirs;
    std::vector<Program> copies;
    for (int t = 0; t < kTrials; ++t) {
      cat_dirs.push_back(dir / ("cat" + s + "-" + std::to_string(t)));
      make_dirs(cat_dirs.back());
      write_file(cat_dirs.back() + "/NEBRO.DAT", previous);
      for (int k = 0; k < 2; ++k) {
        copies.push_back(copy(s + "-" + std::to_string(t) + "ab"[k],
                              k == 0 ? tree_a : tree_b, cat_dirs.back()));
      }
    }
    // A reader looks at the catalogs all along.
    std::atomic<bool> done{false};
    std::set<std::string> torn;
    std::thread reader([&] {
      const std::set<std::string> whole = {previous, alone[0], alone[1]};
      while (!done) {
        for (const std::string& c : cat_dirs) {
          std::string now = read_file(c + "/NEBRO.DAT");
          if (whole.count(now) == 0) torn.insert(c);
        }
        std::this_thread::yield();
      }
    });
    std::vector<RunResult> results(copies.size());
    std::vector<std::thread> runs;
    for (std::size_t i = 0; i < copies.size(); ++i) {
      runs.emplace_back(
          [&, i] { results[i] = copies[i].run("click 1\nclick 1\n"); });
    }
    for (std::thread& r : runs) r.join();
    done = true;
    reader.join();
    EXPECT_TRUE(torn.empty()) << "a catalog was seen torn in " << *torn.begin();
    for (int t = 0; t < kTrials; ++t) {
      SCOPED_TRACE("trial " + std::to_string(t));
      const RunResult& a = results[2 * t];
      const RunResult& b = results[2 * t + 1];
      EXPECT_TRUE(finished(a) || refused(a)) << a.exit_status << " " << a.err;
      EXPECT_TRUE(finished(b) || refused(b)) << b.exit_status << " " << b.err;
      EXPECT_TRUE(finished(a) || finished(b));
      const std::string now = read_file(cat_dirs[t] + "/NEBRO.DAT");
      if (finished(a) && !finished(b)) {
        EXPECT_EQ(now, alone[0]);
      }
      if (finished(b) && !finished(a)) {
        EXPECT_EQ(now, alone[1]);
      }
      EXPECT_TRUE(now == alone[0] || now == alone[1]);
      EXPECT_FALSE(file_exists(cat_dirs[t] + "/XWTEMP.TMP"));
      if (refused(a) || refused(b)) ++overlapped;
    }
  }
  std::printf("copies that overlapped (one refused): %d of %d trials\n",
              overlapped, kTrials * 3);
}

// A live writer of another platform directory holds the temporary catalog
// (its lock, as a running copy does): the copy says the file cannot be
// opened, leaves that file and the catalog alone, and saves nothing.
TEST_F(SharedCatalogTest, ALiveWritersTemporaryCatalogIsNeverTouched) {
  write_file(tree + "/F.TXT", "f");
  write_file(settings_path(), kSettings);
  write_file(catalog(), "previous\r\n");
  write_file(temp_catalog(), "another copy's half catalog");
  int holder = ::open(temp_catalog().c_str(), O_RDONLY);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);

  RunResult r = program.run("click 1\nclick 1\n");
  ::close(holder);

  EXPECT_TRUE(refused(r)) << r.exit_status << " " << r.err;
  EXPECT_EQ(read_file(temp_catalog()), "another copy's half catalog");
  EXPECT_EQ(read_file(catalog()), "previous\r\n");
  EXPECT_EQ(read_file(settings_path()), kSettings);
}

// What a dead run, a snapshot tool or another user left at the temporary
// catalog's name: nothing outside the catalog directory is written, and
// the catalog is the program's own new file (its mode as a new file's,
// its owner the user who runs it, no other name for it).
TEST_F(SharedCatalogTest, WhateverStandsAtTheTemporaryNameGivesWay) {
  enum class Planted { kLeftover, kHardLink, kOtherUsersFile };
  const struct {
    const char* what;
    Planted planted;
  } cases[] = {{"a dead run's leftover", Planted::kLeftover},
               {"a hard link to a file elsewhere", Planted::kHardLink},
               {"another user's file, mode 666, sticky directory",
                Planted::kOtherUsersFile}};
  write_file(tree + "/F.TXT", "f");
  write_file(settings_path(), kSettings);
  const std::string outside = dir / "elsewhere.dat";
  const mode_t mask = ::umask(022);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.planted == Planted::kOtherUsersFile && ::geteuid() != 0) {
      std::printf("skipped (needs root): %s\n", c.what);
      continue;
    }
    write_file(catalog(), "previous\r\n");
    ::unlink(temp_catalog().c_str());
    write_file(outside, "someone's data");
    switch (c.planted) {
      case Planted::kLeftover:
        write_file(temp_catalog(), "(Dir)C:\\\r\nHalf.Cat");
        break;
      case Planted::kHardLink:
        ASSERT_EQ(::link(outside.c_str(), temp_catalog().c_str()), 0);
        break;
      case Planted::kOtherUsersFile:
        ASSERT_EQ(::chmod(catalog_dir.c_str(), 01777), 0);
        write_file(temp_catalog(), "planted");
        ASSERT_EQ(::chown(temp_catalog().c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chmod(temp_catalog().c_str(), 0666), 0);
        break;
    }

    RunResult r = program.run("click 1\n");

    EXPECT_TRUE(finished(r)) << r.err;
    EXPECT_EQ(read_file(catalog()), "(Dir)C:\\\r\nF.Txt\r\n");
    EXPECT_EQ(read_file(outside), "someone's data");
    struct stat st;
    ASSERT_EQ(::stat(catalog().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(st.st_nlink, 1u);
    EXPECT_FALSE(file_exists(temp_catalog()));
  }
  ::umask(mask);
}

// Another user's file at the temporary catalog's name in a sticky
// directory: for anyone but root the host refuses to remove it, and the
// build says it cannot open the temporary catalog, writing nothing.
TEST_F(SharedCatalogTest, AnotherUsersTemporaryCatalogStopsAnOrdinaryUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant another's file";
  testing_support::OtherUser nobody(dir.path());
  if (!nobody.ready()) GTEST_SKIP() << nobody.why_not();
  program.launcher = testing_support::OtherUser::launcher();
  program.binary = nobody.binary();
  write_file(tree + "/F.TXT", "f");
  write_file(settings_path(), kSettings);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(tree.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(settings_path().c_str(), 0644), 0);
  ASSERT_EQ(::chown(program.home.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(catalog_dir.c_str(), 01777), 0);
  write_file(catalog(), "previous\r\n");
  ASSERT_EQ(::chmod(catalog().c_str(), 0666), 0);
  write_file(temp_catalog(), "root's own");
  ASSERT_EQ(::chmod(temp_catalog().c_str(), 0666), 0);

  RunResult r = program.run("click 1\nclick 1\n");

  EXPECT_TRUE(refused(r)) << r.exit_status << " " << r.err;
  EXPECT_EQ(read_file(temp_catalog()), "root's own");
  EXPECT_EQ(read_file(catalog()), "previous\r\n");
}

// The catalog names the files of directories that others may not read: a
// new one, and the temporary catalog a failed run leaves, are their
// owner's alone; one that replaces an earlier catalog takes its mode and
// group, so that a catalog shared on purpose stays shared.
TEST_F(SharedCatalogTest, TheCatalogIsPrivateUnlessItReplacesASharedOne) {
  const struct {
    const char* what;
    mode_t previous_mode;  // 0: no previous catalog
    gid_t previous_group;  // -1: the runner's own
    const char* fail_writes_after;
    bool leaves_temp;
    mode_t mode;
  } cases[] = {
      {"a first catalog", 0, gid_t(-1), "", false, 0600},
      {"a failed run's temporary catalog", 0, gid_t(-1), "5", true, 0600},
      {"a catalog that replaces a 0644 one", 0644, gid_t(-1), "", false, 0644},
      {"a catalog that replaces a 0640 one of group 4242", 0640, 4242, "",
       false, 0640},
  };
  write_file(tree + "/F.TXT", "f");
  write_file(settings_path(), kSettings);
  const mode_t mask = ::umask(022);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.previous_group != gid_t(-1) && ::geteuid() != 0) {
      std::printf("skipped (needs root): %s\n", c.what);
      continue;
    }
    ::unlink(catalog().c_str());
    ::unlink(temp_catalog().c_str());
    if (c.previous_mode != 0) {
      write_file(catalog(), "previous\r\n");
      ASSERT_EQ(::chmod(catalog().c_str(), c.previous_mode), 0);
      ASSERT_EQ(::chown(catalog().c_str(), uid_t(-1), c.previous_group), 0);
    }
    program.env.clear();
    if (*c.fail_writes_after) {
      program.env["W16_FAIL_WRITES_AFTER"] = c.fail_writes_after;
    }

    RunResult r = program.run("click 1\n");

    const std::string made = c.leaves_temp ? temp_catalog() : catalog();
    EXPECT_EQ(r.exit_status, c.leaves_temp ? 1 : 0) << r.err;
    struct stat st;
    ASSERT_EQ(::stat(made.c_str(), &st), 0);
    EXPECT_NE(read_file(made), "previous\r\n");
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(st.st_gid,
              c.previous_group != gid_t(-1) ? c.previous_group : ::getegid());
  }
  ::umask(mask);
}

// Where flock stands on record locks (NFS), an exclusive lock needs a
// descriptor open for writing: what a killed run left (a temporary
// catalog, a settings save's new file) still goes.
TEST_F(SharedCatalogTest, LeftoversGoWhereLocksNeedWritableDescriptors) {
  const std::string shim = VURUREDU_IO_ERROR_SHIM;
  if (::access(shim.c_str(), R_OK) != 0) GTEST_SKIP() << "no shim " << shim;
  write_file(tree + "/F.TXT", "f");
  write_file(settings_path(), kSettings);
  const std::string settings_leftover =
      program.home + "/.DAVUZOZO.INI.new-99999-0";
  write_file(settings_leftover, "[DavuzOzo]\r\nNebrodir=D:\\");
  write_file(temp_catalog(), "(Dir)C:\\\r\nHalf.Cat");
  program.env = {{"LD_PRELOAD", shim},
                 {"IO_ERROR_SHIM_NFS_FLOCK", "1"},
                 {"ASAN_OPTIONS", "verify_asan_link_order=0"}};

  RunResult r = program.run("click 1\n");  // saves Dozips and Doarcs too

  EXPECT_TRUE(finished(r)) << r.err;
  EXPECT_EQ(read_file(catalog()), "(Dir)C:\\\r\nF.Txt\r\n");
  EXPECT_NE(read_file(settings_path()).find("Dozips="), std::string::npos);
  EXPECT_FALSE(file_exists(settings_leftover));
  EXPECT_FALSE(file_exists(temp_catalog()));
}

// A disk that fails while the tree is read (EIO from the reading of a
// directory's entries, from looking at one entry, from opening a
// directory), with the directories read ahead on workers and without:
// the run never ends as finished; the previous catalog stays, and the
// message names the directory and the error, on standard output, with
// exit status 1, as a failed write of the catalog ends.
TEST_F(SharedCatalogTest, AnUnreadableDirectoryEndsTheRunAndKeepsTheCatalog) {
  const std::string shim = VURUREDU_IO_ERROR_SHIM;
  if (::access(shim.c_str(), R_OK) != 0) GTEST_SKIP() << "no shim " << shim;
  // Deep and wide enough that the workers read the failing directory
  // before the walk gets there.
  for (int i = 0; i < 30; ++i) {
    write_file(tree + "/A/S" + std::to_string(i) + "/F.TXT", "f");
  }
  write_file(tree + "/A/S7/BAD/F.TXT", "f");
  write_file(tree + "/A/S7/BAD/G.TXT", "g");
  write_file(settings_path(), kSettings);
  const std::string bad_dir = tree + "/A/S7/BAD";
  const struct {
    const char* variable;
    std::string message;
  } cases[] = {
      {"IO_ERROR_SHIM_LIST", "Error reading directory " + bad_dir +
                                 ": Input/output error - Aborting program\n"},
      {"IO_ERROR_SHIM_STAT", "Error reading directory " + tree +
                                 "/A/S7 at BAD: Input/output error - "
                                 "Aborting program\n"},
      {"IO_ERROR_SHIM_OPEN", "Error reading directory " + tree +
                                 "/A/S7 at BAD: Input/output error - "
                                 "Aborting program\n"},
  };
  for (const auto& c : cases) {
    for (const char* workers : {"0", "3"}) {
      SCOPED_TRACE(std::string(c.variable) + ", workers " + workers);
      write_file(catalog(), "previous\r\n");
      program.env = {{"LD_PRELOAD", shim},
                     {c.variable, "BAD"},
                     {"W16_READ_AHEAD", workers},
                     // The sanitizers' runtime wants to be first.
                     {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
      RunResult r = program.run("click 1\n");
      EXPECT_EQ(r.exit_status, 1) << r.err;
      EXPECT_EQ(r.out, c.message);
      EXPECT_FALSE(log_has(r.log, "RiVizer finished"));
      EXPECT_EQ(read_file(catalog()), "previous\r\n");
    }
  }
}

}  // namespace
}  // namespace whole_program
