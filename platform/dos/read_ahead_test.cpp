// Tests of listings read ahead on worker threads: a walk sees the same tree
// as without them, a change made before the walk reaches a directory is
// seen, the number held stays bounded, and resets, forks and exits while
// workers run are clean.
#include "platform/dos/read_ahead.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos.h"
#include "platform/dos/listing.h"
#include "platform/dos/test_support.h"

namespace w16::dosfs {
namespace {

using testing::DosTest;
using testing::SmallTmpfs;

// Every entry of a walk in the walker's order: a file pass and a directory
// pass per directory, entering each subdirectory and coming back. With
// `settle`, the workers finish before each directory is entered, so that
// every listing read ahead is ready when it is wanted.
void walk(const std::string& at, std::vector<std::string>* out,
          bool settle = false) {
  find_record r;
  for (int rc = dos::findfirst("*.*", &r, 0x06); rc == 0;
       rc = dos::findnext(&r)) {
    out->push_back(at + r.name + " " + std::to_string(r.attrib) + " " +
                   std::to_string(r.size));
  }
  for (int rc = dos::findfirst("*.*", &r, 0x16); rc == 0;
       rc = dos::findnext(&r)) {
    if ((r.attrib & dos::FA_DIREC) == 0 || r.name[0] == '.') continue;
    out->push_back(at + r.name + "\\");
    if (settle) wait_read_ahead_idle();
    if (dos::chdir(r.name) != 0) continue;
    walk(at + r.name + "\\", out, settle);
    EXPECT_EQ(dos::chdir(".."), 0);
  }
}

std::vector<std::string> walk_all(bool settle = false) {
  std::vector<std::string> out;
  EXPECT_EQ(dos::chdir("C:\\"), 0);
  walk("", &out, settle);
  return out;
}

// The names a search of `pattern` shows.
std::vector<std::string> names(const char* pattern) {
  std::vector<std::string> out;
  find_record r;
  for (int rc = dos::findfirst(pattern, &r, 0x16); rc == 0;
       rc = dos::findnext(&r)) {
    out.push_back(r.name);
  }
  return out;
}

int open_descriptors() {
  int n = 0;
  for (int fd = 0; fd < 4096; ++fd) n += ::fcntl(fd, F_GETFD) != -1;
  return n;
}

class DosReadAheadTest : public DosTest {
 protected:
  void SetUp() override {
    set_read_ahead_workers(3);
    DosTest::SetUp();
  }
  void TearDown() override {
    DosTest::TearDown();
    set_read_ahead_workers(-1);
  }
  // Subdirectories "sub0".."subN-1" of `rel`, each with `files` files, all
  // stamped an hour back so that their listings may be used again.
  void subdirs(const std::string& rel, int count, int files) {
    for (int i = 0; i < count; ++i) {
      std::string d =
          (rel.empty() ? "" : rel + "/") + "sub" + std::to_string(i);
      tree.dir(d);
      for (int f = 0; f < files; ++f) {
        tree.file(d + "/file" + std::to_string(f), std::string(f, 'x'));
      }
      tree.age(d);
    }
    tree.age(rel);
  }
};

TEST_F(DosReadAheadTest, WalkShowsTheSameTreeAsWithoutWorkers) {
  // Long names (numbered aliases), hidden and read-only entries, links to a
  // file, to a directory and to nothing, a FIFO, an unreadable file, and a
  // mount point: all as a walk without workers shows them.
  tree.dir("a/deep/deeper");
  tree.dir("b");
  tree.dir(".hidden dir/inner");
  tree.dir("mnt");
  tree.file("a/Long File Name.document", "12345");
  tree.file("a/LONGFI~1.DOC", "1");
  tree.file("a/deep/deeper/x.txt", "xyz");
  tree.file("b/ro.txt", "r");
  ::chmod(tree.path("b/ro.txt").c_str(), 0444);
  tree.file(".hidden dir/inner/.profile", "p");
  ASSERT_EQ(
      ::symlink("../a/Long File Name.document", tree.path("b/to file").c_str()),
      0);
  ASSERT_EQ(::symlink("../a", tree.path("b/to dir").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", tree.path("b/dangling").c_str()), 0);
  ASSERT_EQ(::mkfifo(tree.path("a/deep/fifo").c_str(), 0644), 0);
  SmallTmpfs mount(tree.path("mnt"));
  if (mount.mounted()) tree.dir("mnt/elsewhere");
  for (const char* d : {"a/deep/deeper", "a/deep", "a", "b", ".hidden dir",
                        ".hidden dir/inner", "mnt", ""}) {
    tree.age(d);
  }
  set_read_ahead_workers(0);
  std::vector<std::string> alone = walk_all();
  ASSERT_FALSE(alone.empty());
  // Workers racing the walk, and workers always done first.
  for (int workers : {1, 3}) {
    for (bool settle : {false, true}) {
      SCOPED_TRACE(std::to_string(workers) + " workers" +
                   (settle ? ", settled" : ""));
      reset_drives();
      set_read_ahead_workers(workers);
      std::string error;
      ASSERT_TRUE(map_drive('C', tree.root(), &error)) << error;
      DosStats before = dos_stats();
      EXPECT_EQ(walk_all(settle), alone);
      if (settle) {  // what the workers read was used
        EXPECT_GT(dos_stats().listings_taken_ahead,
                  before.listings_taken_ahead);
      }
    }
  }
}

TEST_F(DosReadAheadTest, LargeDirectoryListsAsWithoutWorkers) {
  // Enough entries that the directory is read in parts: files, long names,
  // a link to a file, one to nothing, a FIFO and subdirectories.
  tree.dir("big");
  for (int i = 0; i < 6000; ++i) {
    tree.file("big/" + (i % 7 ? "f" + std::to_string(i) + ".dat"
                              : "A long name " + std::to_string(i) + ".text"),
              std::string(i % 5, 'x'));
  }
  for (int i = 0; i < 30; ++i) tree.dir("big/sub" + std::to_string(i));
  ASSERT_EQ(::symlink("f1.dat", tree.path("big/to file").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", tree.path("big/dangling").c_str()), 0);
  ASSERT_EQ(::mkfifo(tree.path("big/fifo").c_str(), 0644), 0);
  tree.age("big");
  tree.age("");
  set_read_ahead_workers(0);
  std::vector<std::string> alone = walk_all();
  ASSERT_GT(alone.size(), 6000u);
  set_read_ahead_workers(3);
  for (bool settle : {false, true}) {
    reset_drives();
    std::string error;
    ASSERT_TRUE(map_drive('C', tree.root(), &error)) << error;
    EXPECT_EQ(walk_all(settle), alone) << (settle ? "settled" : "racing");
  }
  // Sorted in parts and merged, the entries still come in the order of
  // their host names.
  std::vector<std::string> expected;
  for (int i = 0; i < 6000; ++i) {
    if (i % 7) expected.push_back("f" + std::to_string(i) + ".dat");
  }
  std::sort(expected.begin(), expected.end());
  for (std::string& name : expected) {
    for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
  }
  EXPECT_EQ(names("C:\\BIG\\F*.DAT"), expected);
}

TEST_F(DosReadAheadTest, LargeDirectoryWhoseNamesOutgrowItsSize) {
  // A tmpfs directory's size counts 20 bytes an entry: names longer than
  // that outgrow the room made for them while parts are being stat-ed.
  tree.dir("t");
  SmallTmpfs mount(tree.path("t"));
  if (!mount.mounted()) GTEST_SKIP() << "no tmpfs of our own (needs root)";
  for (int i = 0; i < 20000; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "k%05d.a name longer than its room", i);
    tree.file(std::string("t/") + name);
  }
  tree.age("t");
  std::vector<std::string> alone;
  for (int workers : {0, 3, 8}) {
    reset_drives();
    set_read_ahead_workers(workers);
    std::string error;
    ASSERT_TRUE(map_drive('C', tree.path("t"), &error)) << error;
    if (workers > 0) {
      ASSERT_TRUE(read_ahead_on());
    }
    if (workers == 0) {
      alone = names("*.*");
      ASSERT_EQ(alone.size(), 20000u);
    } else {
      EXPECT_EQ(names("*.*"), alone) << workers << " workers";
    }
  }
}

TEST_F(DosReadAheadTest, EntriesRemovedWhileALargeDirectoryIsRead) {
  // Names gone between the reading of the names and their stats are left
  // out; every other entry is listed once, in order, each time.
  tree.dir("big");
  constexpr int kKept = 4000, kGone = 6000;
  std::vector<std::string> kept;
  for (int i = 0; i < kKept; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "KEEP%04d", i);
    tree.file(std::string("big/") + name);
    kept.push_back(name);
  }
  char gone[16];
  for (int i = 0; i < kGone; ++i) {
    std::snprintf(gone, sizeof gone, "big/z%04d", i);
    tree.file(gone);
  }
  ASSERT_TRUE(read_ahead_on());
  ASSERT_EQ(dos::chdir("C:\\BIG"), 0);
  std::atomic<bool> done{false};
  std::thread remover([&] {
    char name[16];
    for (int i = 0; i < kGone; ++i) {
      std::snprintf(name, sizeof name, "big/z%04d", i);
      ::unlink(tree.path(name).c_str());
    }
    done = true;
  });
  int rounds = 0;
  for (bool last = false; !last; ++rounds) {
    last = done.load();
    std::vector<std::string> seen = names("*.*");
    ASSERT_GE(seen.size(), 2u + kKept);
    EXPECT_TRUE(std::is_sorted(seen.begin() + 2, seen.end())) << rounds;
    EXPECT_TRUE(std::adjacent_find(seen.begin(), seen.end()) == seen.end());
    std::vector<std::string> mine;
    for (const std::string& n : seen) {
      if (n.rfind("KEEP", 0) == 0) mine.push_back(n);
    }
    EXPECT_EQ(mine, kept) << rounds;
    if (last) {
      EXPECT_EQ(seen.size(), 2u + kKept);
    }
  }
  remover.join();
}

// The workers keep a listing while its subdirectories wait to be read;
// that is no search, so a name looked up there afterwards is looked up in
// the directory as it is then.
TEST_F(DosReadAheadTest, ListingKeptForReadingAheadIsNoLiveSearch) {
  subdirs("", 3, 1);
  find_record r;
  for (int rc = dos::findfirst("*.*", &r, 0x16); rc == 0;
       rc = dos::findnext(&r)) {
  }
  tree.file("new.txt", "made from outside");
  int h = dos::open("NEW.TXT", dos::OPEN_READ);
  EXPECT_GE(h, 0);
  dos::close(h);
}

TEST_F(DosReadAheadTest, UnchangedDirectoryIsTakenAndCountedOnce) {
  subdirs("", 2, 5);
  EXPECT_EQ(names("*.*").size(), 2u);  // the root: both queued
  wait_read_ahead_idle();
  DosStats before = dos_stats();
  ASSERT_EQ(dos::chdir("SUB0"), 0);
  EXPECT_EQ(names("*.*").size(), 7u);  // ".", ".." and five files
  EXPECT_EQ(names("*.*").size(), 7u);  // the second pass: the cache
  EXPECT_EQ(dos_stats().listings_taken_ahead - before.listings_taken_ahead, 1u);
  EXPECT_EQ(dos_stats().listings_read - before.listings_read, 1u);
  EXPECT_EQ(dos_stats().entry_stats - before.entry_stats, 0u);  // files only
}

TEST_F(DosReadAheadTest, ChangeBeforeTheWalkArrivesIsSeen) {
  struct Case {
    const char* what;
    std::function<void(const testing::TempTree&)> change;
    std::vector<std::string> expected;  // SUB0 afterwards; empty: gone
    bool once_entered = false;          // made after the walk entered SUB0
  };
  const std::vector<Case> cases = {
      {"file added from outside",
       [](const testing::TempTree& t) { t.file("sub0/new.txt"); },
       {".", "..", "FILE0", "FILE1", "NEW.TXT"}},
      {"file removed from outside",
       [](const testing::TempTree& t) {
         ::unlink(t.path("sub0/file1").c_str());
       },
       {".", "..", "FILE0"}},
      {"file renamed from outside",
       [](const testing::TempTree& t) {
         ::rename(t.path("sub0/file1").c_str(), t.path("sub0/zz").c_str());
       },
       {".", "..", "FILE0", "ZZ"}},
      {"file created through the services",
       [](const testing::TempTree&) {
         dos::FILE* f = dos::fopen("C:\\SUB0\\MADE.TXT", "w");
         ASSERT_NE(f, nullptr);
         EXPECT_EQ(dos::fclose(f), 0);
       },
       {".", "..", "MADE.TXT", "FILE0", "FILE1"}},
      {"directory removed",
       [](const testing::TempTree& t) {
         ::unlink(t.path("sub0/file0").c_str());
         ::unlink(t.path("sub0/file1").c_str());
         ::rmdir(t.path("sub0").c_str());
       },
       {}},
      {"file added once the walk has entered the directory",
       [](const testing::TempTree& t) { t.file("sub0/new.txt"); },
       {".", "..", "FILE0", "FILE1", "NEW.TXT"},
       true},
      {"directory replaced by another",
       [](const testing::TempTree& t) {
         ::rename(t.path("sub0").c_str(), t.path("old").c_str());
         t.dir("sub0");
         t.file("sub0/other");
       },
       {".", "..", "OTHER"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_drives();
    testing::TempTree t;
    for (int i = 0; i < 3; ++i) {
      std::string d = "sub" + std::to_string(i);
      t.dir(d);
      t.file(d + "/file0");
      t.file(d + "/file1");
      t.age(d);
    }
    t.age();
    std::string error;
    ASSERT_TRUE(map_drive('C', t.root(), &error)) << error;
    // The walk's directory pass of the root is under way: its
    // subdirectories are read ahead while it holds the root's listing.
    find_record root;
    ASSERT_EQ(dos::findfirst("*.*", &root, 0x16), 0);
    wait_read_ahead_idle();
    ASSERT_GE(read_ahead_stats().read, 3u);
    if (!c.once_entered) c.change(t);
    if (c.expected.empty()) {
      EXPECT_NE(dos::chdir("SUB0"), 0);
      find_record r;
      EXPECT_NE(dos::findfirst("C:\\SUB0\\*.*", &r, 0x16), 0);
    } else {
      ASSERT_EQ(dos::chdir("SUB0"), 0);
      // Entered through the descriptor its worker kept, with its listing
      // checked as the walk entered: a change made after that is seen by
      // the next search (the walk's second pass), not by the one that
      // follows the entering at once.
      if (c.once_entered) {
        c.change(t);
        EXPECT_EQ(names("*.*"),
                  (std::vector<std::string>{".", "..", "FILE0", "FILE1"}));
      }
      EXPECT_EQ(names("*.*"), c.expected);
      ASSERT_EQ(dos::chdir(".."), 0);
    }
    // The other directories read ahead are as they were.
    ASSERT_EQ(dos::chdir("SUB1"), 0);
    EXPECT_EQ(names("*.*"),
              (std::vector<std::string>{".", "..", "FILE0", "FILE1"}));
    ASSERT_EQ(dos::chdir(".."), 0);
  }
}

TEST_F(DosReadAheadTest,
       ListingsHeldStayBoundedAndDroppedOnesAreReadWhenReached) {
  // Far more subdirectories than are held: the walk still sees each whole.
  subdirs("", int(kReadAheadListings) * 4, 3);
  EXPECT_EQ(names("*.*").size(), kReadAheadListings * 4);
  wait_read_ahead_idle();
  ReadAheadStats stats = read_ahead_stats();
  EXPECT_LE(stats.peak_listings, kReadAheadListings + 1);
  EXPECT_LE(stats.peak_entries, kReadAheadEntries);
  std::vector<std::string> seen = walk_all();
  EXPECT_EQ(seen.size(), kReadAheadListings * 4 * (1 + 3));
  EXPECT_LE(read_ahead_stats().peak_listings, kReadAheadListings + 1);
  // What is left over after the walk is dropped at reset, workers joined,
  // nothing left open.
  int descriptors = open_descriptors();
  reset_drives();
  EXPECT_LE(open_descriptors(), descriptors);
}

TEST_F(DosReadAheadTest, ResetWhileWorkersReadLeavesNothingBehind) {
  const int descriptors = open_descriptors();
  subdirs("", 40, 20);
  for (int round = 0; round < 5; ++round) {
    std::string error;
    ASSERT_TRUE(map_drive('C', tree.root(), &error)) << error;
    find_record r;
    ASSERT_EQ(dos::findfirst("*.*", &r, 0x16), 0);  // queues all 40
    reset_drives();  // at once, while they are being read
    EXPECT_EQ(open_descriptors(), descriptors) << round;
  }
  // A fresh mapping walks the whole tree again.
  std::string error;
  ASSERT_TRUE(map_drive('C', tree.root(), &error)) << error;
  EXPECT_EQ(walk_all().size(), 40u * 21);
}

TEST_F(DosReadAheadTest, ForkedChildAndExitWithWorkersRunning) {
  subdirs("", 40, 20);
  find_record r;
  ASSERT_EQ(dos::findfirst("*.*", &r, 0x16), 0);  // workers busy
  // A child forked now has no workers: it walks on its own, never waiting
  // for a reading that no thread of its own does. The address sanitizer's
  // allocator is not safe to use in a child forked while other threads
  // allocate (the child can wait for ever on a lock a worker held), so
  // that build leaves the forked walk to the others.
#if !defined(__SANITIZE_ADDRESS__)
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::vector<std::string> out;
    walk("", &out);
    ::_exit(out.size() == 40u * 21 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
  // A process that exits with workers reading ends with its own status.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        reset_drives();
        set_read_ahead_workers(3);
        std::string error;
        if (!map_drive('C', tree.root(), &error)) std::_Exit(2);
        find_record fr;
        if (dos::findfirst("*.*", &fr, 0x16) != 0) std::_Exit(3);
        std::exit(1);
      },
      ::testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace w16::dosfs
