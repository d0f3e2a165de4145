// Tests of findfirst/findnext: order, attributes, masks, what is never
// listed, nested searches and the shared listing.
#include <sys/mount.h>
#include <sys/wait.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/dos/listing.h"
#include "platform/dos/test_support.h"

namespace w16::dosfs {
namespace {

using testing::DosTest;

struct Found {
  std::string name;
  int attrib;
  std::uint32_t size;
  bool operator==(const Found&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Found& f) {
  return os << f.name << "/" << std::hex << f.attrib << std::dec << "/"
            << f.size;
}

std::vector<Found> search(const char* pattern, int attrib) {
  std::vector<Found> out;
  find_record r;
  for (int rc = dos::findfirst(pattern, &r, attrib); rc == 0;
       rc = dos::findnext(&r)) {
    out.push_back({r.name, r.attrib, r.size});
  }
  return out;
}

std::vector<std::string> names(const std::vector<Found>& found) {
  std::vector<std::string> out;
  for (const Found& f : found) out.push_back(f.name);
  return out;
}

class DosFindTest : public DosTest {};

TEST_F(DosFindTest, EntriesInByteOrderWithAttributesAndDotsOnlyBelowRoot) {
  tree.file("b.txt", "12345");
  tree.file("B.TXT", "1");
  tree.file("a long name.doc", "xy");
  tree.file(".hidden");
  tree.dir("sub");
  tree.file("ro.txt", "r");
  ::chmod(tree.path("ro.txt").c_str(), 0444);
  constexpr int A = dos::FA_ARCH, D = dos::FA_DIREC, H = dos::FA_HIDDEN;
  // Byte order of the host names: ".hidden", "B.TXT", "a long name.doc",
  // "b.txt" (whose own alias B.TXT is taken), "ro.txt", "sub". No size and
  // no read-only bit: a file's inode is not read.
  const std::vector<Found> want = {{"HIDDEN~1", A | H, 0}, {"B.TXT", A, 0},
                                   {"ALONGN~1.DOC", A, 0}, {"B~1.TXT", A, 0},
                                   {"RO.TXT", A, 0},       {"SUB", D, 0}};
  EXPECT_EQ(search("*.*", 0x16), want);
  // The file pass of a walk: no directories; hidden files with their bit.
  EXPECT_EQ(names(search("*.*", 0x06)),
            (std::vector<std::string>{"HIDDEN~1", "B.TXT", "ALONGN~1.DOC",
                                      "B~1.TXT", "RO.TXT"}));
  EXPECT_EQ(
      names(search("*.*", 0)),
      (std::vector<std::string>{"B.TXT", "ALONGN~1.DOC", "B~1.TXT", "RO.TXT"}));
  // The volume label is never there, whatever the mask.
  EXPECT_TRUE(search("*.*", dos::FA_LABEL).size() == 4);
  ASSERT_EQ(dos::chdir("sub"), 0);
  tree.file("sub/x");
  EXPECT_EQ(search("*.*", 0x16),
            (std::vector<Found>{{".", D, 0}, {"..", D, 0}, {"X", A, 0}}));
  EXPECT_EQ(names(search("*.*", 0x06)), (std::vector<std::string>{"X"}));
}

TEST_F(DosFindTest, PatternsAndPathsAndErrorCodes) {
  tree.file("one.txt");
  tree.file("two.doc");
  tree.file("three");
  tree.dir("d/e");
  tree.file("d/e/deep.txt");
  EXPECT_EQ(names(search("*.TXT", 0)), (std::vector<std::string>{"ONE.TXT"}));
  EXPECT_EQ(names(search("t*", 0)), (std::vector<std::string>{"THREE"}));
  EXPECT_EQ(names(search("???.*", 0)),
            (std::vector<std::string>{"ONE.TXT", "TWO.DOC"}));
  EXPECT_EQ(names(search("c:\\D\\e\\*.*", 0)),
            (std::vector<std::string>{"DEEP.TXT"}));
  EXPECT_EQ(names(search("d/E/deep.txt", 0)),
            (std::vector<std::string>{"DEEP.TXT"}));
  find_record r;
  EXPECT_EQ(dos::findfirst("*.ZIP", &r, 0), dos::ENOFILE);
  EXPECT_EQ(dos::findfirst("NOSUCH\\*.*", &r, 0), dos::ENOFILE);
  EXPECT_EQ(dos::findfirst("Q:\\*.*", &r, 0), dos::ENOFILE);
  ASSERT_EQ(dos::findfirst("*.*", &r, 0), 0);
  while (dos::findnext(&r) == 0) {
  }
  EXPECT_EQ(dos::findnext(&r), dos::ENMFILE);  // and stays at the end
}

TEST_F(DosFindTest, RecordOfAFreedSlotFindsNothingEvenWhenTheSlotIsReused) {
  tree.file("a");
  tree.file("b");
  find_record first, copy, other;
  ASSERT_EQ(dos::findfirst("*.*", &first, 0), 0);
  copy = first;
  ASSERT_EQ(dos::findnext(&first), 0);
  ASSERT_EQ(dos::findnext(&first), dos::ENMFILE);  // slot freed
  ASSERT_EQ(dos::findfirst("*.*", &other, 0), 0);  // takes the slot again
  EXPECT_EQ(dos::findnext(&copy), dos::ENMFILE);
  EXPECT_EQ(dos::findnext(&other), 0);
  EXPECT_STREQ(other.name, "B");
  find_record junk;
  std::memset(&junk, 0xA5, sizeof junk);
  EXPECT_EQ(dos::findnext(&junk), dos::ENMFILE);
}

// The program's walker, cut down: a file pass and a directory pass per
// directory, changing into each subdirectory and back.
void walk(std::vector<std::string>* out) {
  char cwd[263];
  find_record r;
  for (int rc = dos::findfirst("*.*", &r, 0x06); rc == 0;
       rc = dos::findnext(&r)) {
    if (!(r.attrib & dos::FA_DIREC)) {
      out->push_back(std::string(dos::getcwd(cwd, sizeof cwd)) + " " + r.name);
    }
  }
  for (int rc = dos::findfirst("*.*", &r, 0x16); rc == 0;
       rc = dos::findnext(&r)) {
    if ((r.attrib & dos::FA_DIREC) && r.name[0] != '.') {
      if (dos::chdir(r.name) != 0) continue;
      walk(out);
      dos::chdir("..");
    }
  }
}

TEST_F(DosFindTest, NestedSearchesFiftyDeepEachResume) {
  // Every level has two files and two subdirectories, of which the second
  // goes on down: each level's search must resume after the one below it.
  std::string rel;
  std::vector<std::string> want;
  std::string dos_path = "C:\\";
  for (int depth = 0; depth < 50; ++depth) {
    std::string here = rel.empty() ? "" : rel + "/";
    tree.file(here + "f1");
    tree.file(here + "f2");
    tree.dir(here + "a_leaf");
    tree.file(here + "a_leaf/in_leaf");
    tree.dir(here + "z");
    want.push_back(dos_path + " F1");
    want.push_back(dos_path + " F2");
    std::string sep = depth == 0 ? "" : "\\";
    want.push_back(dos_path + sep + "A_LEAF IN_LEAF");
    dos_path += sep + "Z";
    rel = here + "z";
  }
  std::vector<std::string> got;
  walk(&got);
  EXPECT_EQ(got, want);
  char cwd[263];
  EXPECT_STREQ(dos::getcwd(cwd, sizeof cwd), "C:\\");
}

TEST_F(DosFindTest, LinksFifosAndOtherEntriesNeverListed) {
  tree.file("target.txt", "abc");
  tree.dir("realdir");
  ASSERT_EQ(::symlink("target.txt", tree.path("filelink").c_str()), 0);
  ASSERT_EQ(::symlink("realdir", tree.path("dirlink").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", tree.path("GONE").c_str()), 0);
  ASSERT_EQ(::symlink("loop1", tree.path("loop2").c_str()), 0);
  ASSERT_EQ(::symlink("loop2", tree.path("loop1").c_str()), 0);
  ASSERT_EQ(::mkfifo(tree.path("PIPE").c_str(), 0644), 0);
  // The same listing whether the file system gives each entry's kind or
  // not; without kinds every entry is looked at (a link twice).
  struct Case {
    bool unknown;
    std::uint64_t stats;  // the directory, the five links; or all of them
  };
  for (const Case& c : {Case{false, 6}, Case{true, 13}}) {
    SCOPED_TRACE(c.unknown ? "kinds unknown" : "kinds given");
    struct Reset {
      ~Reset() { set_entry_types_unknown(false); }
    } reset;
    forget_all_listings();
    set_entry_types_unknown(c.unknown);
    const DosStats before = dos_stats();
    EXPECT_EQ(search("*.*", 0x16),
              (std::vector<Found>{{"FILELINK", dos::FA_ARCH, 0},
                                  {"REALDIR", dos::FA_DIREC, 0},
                                  {"TARGET.TXT", dos::FA_ARCH, 0}}));
    EXPECT_EQ(dos_stats().entry_stats - before.entry_stats, c.stats);
  }
  // Not listed means no alias: the FIFO cannot be opened or written over,
  // and a stream of its name is refused rather than made through it.
  EXPECT_EQ(dos::open("PIPE", dos::OPEN_READ), -1);
  int h = dos::open("filelink", dos::OPEN_READ);  // reads the target
  char buf[4] = {};
  EXPECT_EQ(dos::read(h, buf, sizeof buf), 3);
  EXPECT_EQ(std::string(buf), "abc");
  dos::close(h);
  EXPECT_EQ(dos::fopen("PIPE", "w"), nullptr);
  EXPECT_EQ(dos::chdir("DIRLINK"), -1);
  EXPECT_EQ(dos::fopen("GONE", "w"), nullptr);
  EXPECT_NE(::access(tree.path("nowhere").c_str(), F_OK), 0);
}

TEST_F(DosFindTest, MountPointNotListed) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
  tree.dir("mnt");
  tree.dir("plain");
  testing::SmallTmpfs mount(tree.path("mnt"));
  if (!mount.mounted()) GTEST_SKIP() << "cannot mount tmpfs here";
  tree.file("mnt/inside");
  EXPECT_EQ(names(search("*.*", 0x16)), (std::vector<std::string>{"PLAIN"}));
  EXPECT_EQ(dos::chdir("MNT"), -1);
}

TEST_F(DosFindTest, UnreadableDirectoryIsListedButCannotBeEntered) {
  tree.dir("locked");
  tree.file("locked/secret");
  ::chmod(tree.path("locked").c_str(), 0300);
  tree.dir("noscan");  // may be read, not searched
  tree.file("noscan/inside");
  ::chmod(tree.path("noscan").c_str(), 0400);
  // Root reads it anyway: look as nobody from a child process.
  ::chmod(tree.root().c_str(), 0755);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::geteuid() == 0 && ::setuid(65534) != 0) ::_exit(3);
    if (::geteuid() == 0) ::_exit(4);
    auto found = search("*.*", 0x16);
    bool listed = found.size() == 2 && found[0].name == "LOCKED";
    bool entered = dos::chdir("LOCKED") == 0;
    find_record r;
    bool searched = dos::findfirst("LOCKED\\*.*", &r, 0) == 0;
    bool scanned = dos::findfirst("NOSCAN\\*.*", &r, 0) == 0;
    ::_exit(listed && !entered && !searched && !scanned ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(DosFindTest, WalkPassesShareOneListingAndStatOnlySubdirectories) {
  tree.dir("d");
  for (int i = 0; i < 20; ++i) tree.file("d/f" + std::to_string(i));
  tree.dir("d/sub1");
  tree.dir("d/sub2");
  tree.age("d");
  ASSERT_EQ(dos::chdir("D"), 0);
  DosStats before = dos_stats();
  std::vector<Found> files = search("*.*", 0x06);
  std::vector<Found> dirs = search("*.*", 0x16);
  EXPECT_EQ(files.size(), 20u);
  EXPECT_EQ(dirs.size(), 24u);
  EXPECT_EQ(dos_stats().listings_read - before.listings_read, 1u);
  EXPECT_EQ(dos_stats().entry_stats - before.entry_stats, 2u);
}

TEST_F(DosFindTest, ChangedDirectoryIsReadAgain) {
  tree.file("a");
  tree.age();
  EXPECT_EQ(names(search("*.*", 0)), (std::vector<std::string>{"A"}));
  tree.file("b");  // a change from outside the program
  EXPECT_EQ(names(search("*.*", 0)), (std::vector<std::string>{"A", "B"}));
  // And a change made through the services themselves, within the same tick.
  dos::FILE* f = dos::fopen("C.TXT", "w");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(dos::fclose(f), 0);
  EXPECT_EQ(names(search("*.*", 0)),
            (std::vector<std::string>{"C.TXT", "A", "B"}));
  ASSERT_EQ(dos::unlink("a"), 0);
  EXPECT_EQ(names(search("*.*", 0)), (std::vector<std::string>{"C.TXT", "B"}));
}

TEST_F(DosFindTest, RecordHoldsNoTimeDateOrSize) {
  tree.file("f", "12345");
  ::chmod(tree.path("f").c_str(), 0444);
  struct timespec t[2] = {{994167931, 0}, {994167931, 0}};
  ::utimensat(AT_FDCWD, tree.path("f").c_str(), t, 0);
  tree.dir("sub");
  tree.file("big");
  ASSERT_EQ(::truncate(tree.path("big").c_str(), 0x500000123ll), 0);
  find_record r;
  std::memset(&r, 0xA5, sizeof r);
  ASSERT_EQ(dos::findfirst("F", &r, 0), 0);
  EXPECT_EQ(r.attrib, dos::FA_ARCH);
  // The packed record's fields are copied out: a reference to one would
  // be misaligned.
  EXPECT_EQ(int{r.wr_time}, 0);
  EXPECT_EQ(int{r.wr_date}, 0);
  EXPECT_EQ(std::uint32_t{r.size}, 0u);
  ASSERT_EQ(dos::chdir("SUB"), 0);
  std::memset(&r, 0xA5, sizeof r);
  ASSERT_EQ(dos::findfirst("*.*", &r, dos::FA_DIREC), 0);
  EXPECT_STREQ(r.name, ".");
  EXPECT_EQ(r.wr_time | r.wr_date, 0);
  EXPECT_EQ(std::uint32_t{r.size}, 0u);
  // The file itself is whole, however large: its size comes from opening.
  ASSERT_EQ(dos::chdir(".."), 0);
  int h = dos::open("BIG", dos::OPEN_READ);
  ASSERT_GE(h, 0);
  EXPECT_EQ(dos::lseek(h, 0, SEEK_END), 0x500000123ll);
  dos::close(h);
}

}  // namespace
}  // namespace w16::dosfs
