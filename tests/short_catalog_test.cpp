// Whole-program tests of the ways a walk could lose part of a drive without
// a word: a directory of its own path that cannot be reached again (an
// ancestor renamed, replaced or removed under it, the drive root
// included), a drive root that cannot be read, and an archive that a
// failing disk keeps from being read. Each ends the run as a directory
// that cannot be read does: the message naming what and why on standard
// output, exit status 1, no finish notice, the previous catalog kept.
// What is only not there, or not allowed, is still passed over.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "testing/archive_bytes.h"
#include "testing/program_run.h"

namespace whole_program {
namespace {

const char kSettings[] =
    "[DavuzOzo]\r\nNebrodir=D:\\\r\n"
    "[VuRurEdu]\r\nXwsearch=C\r\ndozips=YES\r\ndoarcs=YES\r\n";
const char kPrevious[] = "previous\r\n";

// A run that may open only `n` descriptors, with none but the standard
// three open at its start (whatever runs the tests may leave others open).
std::vector<std::string> descriptors(int n) {
  return {"/bin/bash", "-c",
          "for f in /proc/$$/fd/*; do n=${f##*/}; "
          "if [ \"$n\" -gt 2 ]; then eval \"exec $n>&-\"; fi; done; "
          "ulimit -n " +
              std::to_string(n) + " && exec \"$0\" \"$@\""};
}

std::string aborting(const std::string& what, const std::string& why) {
  return "Error reading " + what + ": " + why + " - Aborting program\n";
}

class ShortCatalogTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    write_file(settings_path(), kSettings);
  }

  // A chain A/L01/.../L12 with a side directory Snn of 20 files at each
  // level and an empty, and so faulty, BAD.ARC at the bottom: its notice
  // holds the walk deep down, below what a run of few descriptors keeps
  // open.
  void make_chain() {
    std::string at = tree + "/A";
    for (int level = 1; level <= 12; ++level) {
      const std::string n = (level < 10 ? "0" : "") + std::to_string(level);
      at += "/L" + n;
      for (int f = 1; f <= 20; ++f) {
        write_file(at + "/S" + n + "/F" + std::to_string(f) + ".TXT", "x");
      }
    }
    write_file(at + "/BAD.ARC", "");
  }

  // Runs the program with `change` made to the tree while the notice of
  // BAD.ARC is up: the run is held at the notice's line on stderr.
  RunResult run_changing(const std::function<void()>& change) {
    write_file(catalog(), kPrevious);
    HeldRun run(program, "click 1\n");
    const bool shown = run.wait_for_log({"BAD.ARC has invalid"});
    EXPECT_TRUE(shown) << ::testing::PrintToString(run.log());
    if (shown) change();
    return run.release();
  }

  void expect_aborted(const RunResult& r, const std::string& message) {
    EXPECT_EQ(r.exit_status, 1) << r.err;
    EXPECT_EQ(r.out, message);
    EXPECT_FALSE(log_has(r.log, "RiVizer finished"));
    EXPECT_EQ(read_file(catalog()), kPrevious);
  }
};

void rename_or_fail(const std::string& from, const std::string& to) {
  ASSERT_EQ(::rename(from.c_str(), to.c_str()), 0) << std::strerror(errno);
}

// Deep below what a run of 64 descriptors keeps open, the walk opens the
// directories above it again by name as it climbs back: one renamed,
// removed or put in another's place since is never passed over.
TEST_F(ShortCatalogTest, AnAncestorChangedUnderTheWalkEndsTheRun) {
  make_chain();
  const std::string l01 = tree + "/A/L01";
  const struct {
    const char* what;
    std::function<void()> change;
    std::string why;
  } cases[] = {
      {"renamed", [&] { rename_or_fail(l01, l01 + "X"); },
       "No such file or directory"},
      {"removed", [&] { std::filesystem::remove_all(l01); },
       "No such file or directory"},
      {"another in its place",
       [&] {
         rename_or_fail(l01, l01 + "X");
         make_dirs(l01 + "/S01");
       },
       "another directory stands in its place"},
  };
  for (const auto& c : cases) {
    for (const char* workers : {"0", "3"}) {
      SCOPED_TRACE(std::string(c.what) + ", workers " + workers);
      std::filesystem::remove_all(tree);
      make_chain();
      program.launcher = descriptors(64);
      program.env = {{"W16_READ_AHEAD", workers}};
      expect_aborted(run_changing(c.change),
                     aborting("directory " + l01, c.why));
    }
  }
}

// With so few descriptors that the walk gives up the root's own and opens
// the root again by its host path: a root moved away, or swapped for a
// link to another directory, ends the run; a link to the very directory
// that was moved finds it again, and the catalog is whole.
TEST_F(ShortCatalogTest, TheDriveRootMovedUnderTheWalkEndsTheRun) {
  const std::string moved = dir / "moved";
  const std::string other = dir / "other";
  write_file(other + "/ELSE.TXT", "e");
  const struct {
    const char* what;
    std::string link_to;  // "": none
    std::string why;      // "": the run completes
  } cases[] = {
      {"moved away", "", "No such file or directory"},
      {"a link to another directory", other,
       "another directory stands in its place"},
      {"a link to itself, moved", moved, ""},
  };
  make_chain();
  program.launcher = descriptors(10);
  program.env = {{"W16_READ_AHEAD", "0"}};
  ::unlink(catalog().c_str());
  RunResult whole = program.run("click 1\n");
  ASSERT_EQ(whole.exit_status, 0) << whole.out << whole.err;
  const std::string expected = read_file(catalog());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunResult r = run_changing([&] {
      rename_or_fail(tree, moved);
      if (!c.link_to.empty()) {
        ASSERT_EQ(::symlink(c.link_to.c_str(), tree.c_str()), 0);
      }
    });
    if (c.why.empty()) {
      EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
      EXPECT_EQ(read_file(catalog()), expected);
    } else {
      expect_aborted(r, aborting("directory " + tree, c.why));
    }
    ::unlink(tree.c_str());
    rename_or_fail(moved, tree);
  }
}

// A drive root that may not be read, or read but not searched, is no
// empty drive. Permissions bind only an ordinary user: as root the run is
// made as nobody.
TEST_F(ShortCatalogTest, ADriveRootThatCannotBeReadEndsTheRun) {
  std::string why_not;
  if (!run_as_other_user(&why_not)) GTEST_SKIP() << why_not;
  write_file(tree + "/F.TXT", "f");
  write_file(tree + "/SUB/G.TXT", "g");
  for (mode_t mode : {0000, 0311, 0644}) {
    SCOPED_TRACE(mode);
    write_file(catalog(), kPrevious);
    ::chmod(catalog().c_str(), 0666);
    ASSERT_EQ(::chmod(tree.c_str(), mode), 0);
    RunResult r = program.run("click 1\n");
    ::chmod(tree.c_str(), 0755);
    expect_aborted(r, aborting("directory " + tree, "Permission denied"));
  }
}

// A failing disk under an archive (EIO and the like on opening it, EIO on
// reading it) is no archive of a bad format and no archive that is not
// there; one that may not be opened is still passed over without a word.
TEST_F(ShortCatalogTest, AnArchiveThatCannotBeReadEndsTheRun) {
  const std::string shim = VURUREDU_IO_ERROR_SHIM;
  if (::access(shim.c_str(), R_OK) != 0) GTEST_SKIP() << "no shim " << shim;
  write_file(tree + "/A/pack.zip",
             testing_support::zip_bytes({{"one.txt", "1"}, {"two.txt", "2"}}));
  write_file(tree + "/A/old.arc",
             testing_support::arc_bytes(
                 testing_support::arc_entries({"ONE.TXT", "TWO.TXT"})));
  write_file(tree + "/A/F.TXT", "f");
  const struct {
    const char* variable;
    const char* name;
    int error;
    std::string why;  // "": passed over
  } cases[] = {
      {"IO_ERROR_SHIM_READ", "pack.zip", EIO, "Input/output error"},
      {"IO_ERROR_SHIM_READ", "old.arc", EIO, "Input/output error"},
      {"IO_ERROR_SHIM_OPEN", "pack.zip", EIO, "Input/output error"},
      {"IO_ERROR_SHIM_OPEN", "pack.zip", ESTALE, std::strerror(ESTALE)},
      {"IO_ERROR_SHIM_OPEN", "pack.zip", ENFILE, std::strerror(ENFILE)},
      {"IO_ERROR_SHIM_OPEN", "pack.zip", EACCES, ""},
      {"IO_ERROR_SHIM_OPEN", "pack.zip", ENXIO, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.variable) + " " + c.name + " " +
                 std::strerror(c.error));
    write_file(catalog(), kPrevious);
    program.env = {{"LD_PRELOAD", shim},
                   {c.variable, c.name},
                   {"IO_ERROR_SHIM_ERRNO", std::to_string(c.error)},
                   // The sanitizers' runtime wants to be first.
                   {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
    RunResult r = program.run("click 1\n");
    if (c.why.empty()) {
      EXPECT_EQ(r.exit_status, 0) << r.err;
      EXPECT_FALSE(log_has(r.log, "invalid"));
      const std::string catalog_text = read_file(catalog());
      EXPECT_EQ(catalog_text.find("(AorZ)Pack.Zip"), std::string::npos);
      EXPECT_NE(catalog_text.find("(AorZ)Old.Arc"), std::string::npos);
    } else {
      expect_aborted(r, aborting("file " + tree + "/A/" + c.name, c.why));
    }
  }
}

}  // namespace
}  // namespace whole_program
