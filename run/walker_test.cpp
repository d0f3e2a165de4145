// walker_test.cpp: the order of the walk's callbacks, its stops, and the
// current directory after each return, as call-sequence tables over real
// trees on a mapped drive.
#include "run/walker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos/drives.h"
#include "platform/dos/reset.h"
#include "run/run_state.h"
#include "testing/program_run.h"

namespace build_test {
namespace {

using whole_program::make_dirs;
using whole_program::write_file;

// What the callbacks saw, one text per call: "dir1 PATH", "dir2 PATH" (with
// the current directory at that moment after '@'), "file NAME".
std::vector<std::string> calls;
// The file callback returns `stop_status` at the file named `stop_at`, and
// sets abort_requested at the file named `abort_at`.
std::string stop_at;
INT16 stop_status = 0;
std::string abort_at;
std::string dir1_stop_at;
std::function<void(const char* name)> file_hook;

std::string cwd() {
  char path[263];
  return dos::getcwd(path, sizeof path) ? path : "?";
}

INT16 record_dir(INT16 code, const char* path) {
  if (code == 1) {
    calls.push_back("dir1 " + std::string(path));
    return dir1_stop_at == path ? 5 : 0;
  }
  calls.push_back("dir2 " + std::string(path) + " @" + cwd());
  return 0;
}

INT16 record_file(find_record* entry) {
  calls.push_back("file " + std::string(entry->name));
  if (file_hook) file_hook(entry->name);
  if (abort_at == entry->name) build_progress.abort_requested = 1;
  return stop_at == entry->name ? stop_status : 0;
}

class WalkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    calls.clear();
    stop_at.clear();
    stop_status = 0;
    abort_at.clear();
    dir1_stop_at.clear();
    file_hook = nullptr;
  }
  INT16 walk_from(const char* start) {
    EXPECT_EQ(dos::chdir(start), 0);
    INT16 result = walk_tree(record_dir, record_file, "*.*");
    EXPECT_EQ(cwd(), start) << "the start directory is current again";
    return result;
  }
  // A root with files R1 and R2, directory A (files A1, A2) holding B (file
  // B1), and directory Z (file Z1).
  void make_nested() {
    write_file(f.host("r1"), "x");
    write_file(f.host("r2"), "x");
    write_file(f.host("a/a1"), "x");
    write_file(f.host("a/a2"), "x");
    write_file(f.host("a/b/b1"), "x");
    write_file(f.host("z/z1"), "x");
  }
  // Only the DOS services take part: drive C: is a fresh temporary tree.
  struct Drive {
    Drive() {
      w16::reset_drives();
      std::string error;
      whole_program::make_dirs(temp / "c");
      EXPECT_TRUE(w16::map_drive('C', temp / "c", &error)) << error;
      build_progress.abort_requested = 0;
    }
    ~Drive() { w16::reset_drives(); }
    std::string host(const std::string& relative) const {
      return temp / ("c/" + relative);
    }
    whole_program::TempDir temp;
  } f;
};

TEST_F(WalkerTest, EmptyRootIsOneEntryCall) {
  EXPECT_EQ(walk_from("C:\\"), 0);
  EXPECT_EQ(calls, std::vector<std::string>{"dir1 C:\\"});
}

TEST_F(WalkerTest, DepthFirstFilesBeforeSubdirectories) {
  make_nested();
  EXPECT_EQ(walk_from("C:\\"), 0);
  std::vector<std::string> expected = {
      "dir1 C:\\",        "file R1",    "file R2",
      "dir1 C:\\A",       "file A1",    "file A2",
      "dir1 C:\\A\\B",    "file B1",    "dir2 C:\\A\\B @C:\\A",
      "dir2 C:\\A @C:\\", "dir1 C:\\Z", "file Z1",
      "dir2 C:\\Z @C:\\"};
  EXPECT_EQ(calls, expected);
}

TEST_F(WalkerTest, WalkFromASubdirectoryStaysBelowIt) {
  make_nested();
  EXPECT_EQ(walk_from("C:\\A"), 0);
  std::vector<std::string> expected = {"dir1 C:\\A", "file A1",
                                       "file A2",    "dir1 C:\\A\\B",
                                       "file B1",    "dir2 C:\\A\\B @C:\\A"};
  EXPECT_EQ(calls, expected);
}

TEST_F(WalkerTest, HiddenEntriesAreWalkedDotEntriesNeverAre) {
  // Names that begin with '.' are hidden: a hidden file reaches the file
  // callback, a hidden directory is walked; "." and ".." never appear.
  write_file(f.host(".hidden"), "x");
  write_file(f.host(".cfg/inner"), "x");
  EXPECT_EQ(walk_from("C:\\"), 0);
  std::vector<std::string> expected = {"dir1 C:\\", "file HIDDEN~1",
                                       "dir1 C:\\CFG~1", "file INNER",
                                       "dir2 C:\\CFG~1 @C:\\"};
  EXPECT_EQ(calls, expected);
}

struct StopCase {
  const char* name;
  const char* stop_file;   // the file callback returns 9 here
  const char* abort_file;  // abort_requested is set here (status 0)
  const char* stop_dir;    // the entry call returns 5 here
  INT16 result;
  std::vector<std::string> calls;
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class WalkerStopTest : public WalkerTest,
                       public ::testing::WithParamInterface<StopCase> {};

TEST_P(WalkerStopTest, StopsAndUnwinds) {
  const StopCase& c = GetParam();
  make_nested();
  stop_at = c.stop_file;
  stop_status = 9;
  abort_at = c.abort_file;
  dir1_stop_at = c.stop_dir;
  EXPECT_EQ(walk_from("C:\\"), c.result);
  EXPECT_EQ(calls, c.calls);
  build_progress.abort_requested = 0;
}

INSTANTIATE_TEST_SUITE_P(
    Stops, WalkerStopTest,
    ::testing::Values(
        // A stopping status ends every level above; each still goes back to
        // its parent and makes its exit call.
        StopCase{"FileStatusDeep",
                 "B1",
                 "",
                 "",
                 9,
                 {"dir1 C:\\", "file R1", "file R2", "dir1 C:\\A", "file A1",
                  "file A2", "dir1 C:\\A\\B", "file B1", "dir2 C:\\A\\B @C:\\A",
                  "dir2 C:\\A @C:\\"}},
        // No further file of that directory, none of its subdirectories.
        StopCase{"FileStatusBeforeSubdirs",
                 "A1",
                 "",
                 "",
                 9,
                 {"dir1 C:\\", "file R1", "file R2", "dir1 C:\\A", "file A1",
                  "dir2 C:\\A @C:\\"}},
        StopCase{"FileStatusAtRoot", "R1", "", "", 9, {"dir1 C:\\", "file R1"}},
        // Abort: the walk stops before the next entry at every level, with
        // result 0.
        StopCase{"AbortDuringFile",
                 "",
                 "A1",
                 "",
                 0,
                 {"dir1 C:\\", "file R1", "file R2", "dir1 C:\\A", "file A1",
                  "dir2 C:\\A @C:\\"}},
        StopCase{"AbortAtLastFileOfDeepest",
                 "",
                 "B1",
                 "",
                 0,
                 {"dir1 C:\\", "file R1", "file R2", "dir1 C:\\A", "file A1",
                  "file A2", "dir1 C:\\A\\B", "file B1", "dir2 C:\\A\\B @C:\\A",
                  "dir2 C:\\A @C:\\"}},
        // An entry call that stops: nothing of that directory is searched.
        StopCase{"EntryCallStops",
                 "",
                 "",
                 "C:\\A",
                 5,
                 {"dir1 C:\\", "file R1", "file R2", "dir1 C:\\A",
                  "dir2 C:\\A @C:\\"}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(WalkerTest, AbortBeforeTheWalkLeavesOnlyTheEntryCall) {
  make_nested();
  build_progress.abort_requested = 1;
  EXPECT_EQ(walk_from("C:\\"), 0);
  EXPECT_EQ(calls, std::vector<std::string>{"dir1 C:\\"});
  build_progress.abort_requested = 0;
}

TEST_F(WalkerTest, SubdirectoryThatVanishedIsPassedOverOnce) {
  // A's directory pass has listed GONE when the walk of AA removes it, so
  // it cannot be entered: A is neither walked twice nor left with "..", and
  // its walk goes on with ZZ.
  write_file(f.host("a/aa/x1"), "x");
  make_dirs(f.host("a/gone/deeper"));
  write_file(f.host("a/zz/z1"), "x");
  file_hook = [&](const char* name) {
    if (std::string(name) == "X1")
      std::filesystem::remove_all(f.host("a/gone"));
  };
  EXPECT_EQ(walk_from("C:\\"), 0);
  std::vector<std::string> expected = {"dir1 C:\\",
                                       "dir1 C:\\A",
                                       "dir1 C:\\A\\AA",
                                       "file X1",
                                       "dir2 C:\\A\\AA @C:\\A",
                                       "dir1 C:\\A\\ZZ",
                                       "file Z1",
                                       "dir2 C:\\A\\ZZ @C:\\A",
                                       "dir2 C:\\A @C:\\"};
  EXPECT_EQ(calls, expected);
}

TEST_F(WalkerTest, SubtreeWhosePathIsTooLongIsPassedOver) {
  // 28 levels of 8-character names give "C:\" + 28 * 9 - 1 = 254 bytes; the
  // 29th level (263 with the terminator) would be 264: it and all below it
  // are passed over, and its parent is walked once.
  std::string deep;
  for (int i = 0; i < 28; ++i)
    deep += (deep.empty() ? "" : "/") + std::string("dddddddd");
  write_file(f.host(deep + "/keep"), "x");
  write_file(f.host(deep + "/eeeeeeee/lost"), "x");
  write_file(f.host(deep + "/eeeeeeee/f/lost2"), "x");
  EXPECT_EQ(walk_from("C:\\"), 0);
  std::vector<std::string> files;
  std::string deepest;
  for (const std::string& call : calls) {
    if (call.rfind("file ", 0) == 0) files.push_back(call);
    if (call.rfind("dir1 ", 0) == 0) deepest = call;
  }
  EXPECT_EQ(files, std::vector<std::string>{"file KEEP"});
  EXPECT_EQ(deepest.size(), 5 + 3 + 28 * 9 - 1);
  EXPECT_EQ(calls.size(), 1 + 28 * 2 + 1);
}

TEST_F(WalkerTest, StartBeyondThePathLimitHandsNoCallbackAPath) {
  // The walk starts where the current-directory query cannot answer: the
  // directory is passed over, and nothing is handed on.
  std::string deep;
  for (int i = 0; i < 30; ++i)
    deep += (deep.empty() ? "" : "/") + std::string("dddddddd");
  write_file(f.host(deep + "/f"), "x");
  std::string dos_path = "C:\\" + deep;
  for (char& c : dos_path) c = c == '/' ? '\\' : c;
  ASSERT_EQ(dos::chdir(dos_path.c_str()), 0);
  EXPECT_EQ(walk_tree(record_dir, record_file, "*.*"), 0);
  EXPECT_TRUE(calls.empty());
  char where[600];
  ASSERT_NE(dos::getcwd(where, sizeof where), nullptr);
  for (char& c : dos_path) c = static_cast<char>(std::toupper(c));
  EXPECT_EQ(std::string(where), dos_path);
}

TEST_F(WalkerTest, PathOfExactlyTheLimitIsWalked) {
  // 262 characters and the terminator fill the 263 bytes exactly.
  std::string deep;
  for (int i = 0; i < 28; ++i)
    deep += (deep.empty() ? "" : "/") + std::string("dddddddd");
  write_file(f.host(deep + "/eeeeeee/in"), "x");  // 254 + 1 + 7 = 262
  EXPECT_EQ(walk_from("C:\\"), 0);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "file IN"), calls.end());
}

}  // namespace
}  // namespace build_test
