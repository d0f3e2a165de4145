// Tests of the text stream: CR LF, full buffering, sticky errors, the
// write-failure hook and a really full disk.
#include "platform/dos/stream.h"

#include <sys/mount.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dos.h"
#include "platform/dos/test_support.h"
#include "platform/host/write_budget.h"

namespace w16::dosfs {
namespace {

using testing::DosTest;
using testing::read_host;

class DosStreamTest : public DosTest {
 protected:
  dos::FILE* open_buffered(const char* name) {
    dos::FILE* f = dos::fopen(name, "w");
    if (f != nullptr) dos::setvbuf(f, buffer, _IOFBF, sizeof buffer);
    return f;
  }
  char buffer[4096];
};

TEST_F(DosStreamTest, LineFeedsBecomeCrLfAndOnlyModeWIsTaken) {
  dos::FILE* f = open_buffered("OUT.TXT");
  ASSERT_NE(f, nullptr);
  EXPECT_GE(dos::fputs("one\ntwo\n\nend", f), 0);
  EXPECT_GE(dos::fputs("", f), 0);
  EXPECT_EQ(dos::fclose(f), 0);
  EXPECT_EQ(read_host(tree.path("OUT.TXT")), "one\r\ntwo\r\n\r\nend");
  for (const char* mode : {"r", "a", "w+", "wb", "", "W"}) {
    EXPECT_EQ(dos::fopen("OTHER.TXT", mode), nullptr) << mode;
  }
  EXPECT_EQ(dos::fopen("not 8.3 name.txt", "w"), nullptr);
  EXPECT_EQ(dos::fopen("NODIR\\X.TXT", "w"), nullptr);
}

TEST_F(DosStreamTest, ReopeningEmptiesTheFileUnderItsHostName) {
  tree.file("old.txt", "previous content");
  dos::FILE* f = open_buffered("OLD.TXT");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(dos::fclose(f), 0);
  EXPECT_EQ(read_host(tree.path("old.txt")), "");
  EXPECT_NE(::access(tree.path("OLD.TXT").c_str(), F_OK), 0);
}

TEST_F(DosStreamTest, NothingReachesTheFileUntilTheBufferIsFull) {
  dos::FILE* f = open_buffered("BUF.TXT");
  ASSERT_NE(f, nullptr);
  // 4094 plain bytes, then a line feed that needs two: the CR fills the
  // buffer exactly and goes out with it, the LF waits in the next block.
  std::string text(4094, 'x');
  ASSERT_GE(dos::fputs(text.c_str(), f), 0);
  EXPECT_EQ(read_host(tree.path("BUF.TXT")).size(), 0u);
  ASSERT_GE(dos::fputs("x", f), 0);
  EXPECT_EQ(read_host(tree.path("BUF.TXT")).size(), 0u);
  ASSERT_GE(dos::fputs("\n", f), 0);  // 4095 + CR = 4096: written
  std::string on_disk = read_host(tree.path("BUF.TXT"));
  EXPECT_EQ(on_disk.size(), 4096u);
  EXPECT_EQ(on_disk.back(), '\r');
  ASSERT_GE(dos::fputs("tail\n", f), 0);
  EXPECT_EQ(read_host(tree.path("BUF.TXT")).size(), 4096u);
  EXPECT_EQ(dos::fclose(f), 0);
  EXPECT_EQ(read_host(tree.path("BUF.TXT")),
            std::string(4095, 'x') + "\r\ntail\r\n");
}

TEST_F(DosStreamTest, FailedWriteIsReportedThenAndEverAfter) {
  // The hook lets 5000 bytes through: the first block of 4096 goes out,
  // the second fails in the write that fills it.
  fail_writes_after(5000);
  dos::FILE* f = open_buffered("FAIL.TXT");
  ASSERT_NE(f, nullptr);
  std::string line(99, 'a');
  line += '\n';  // 101 bytes on disk
  int failed_at = -1;
  for (int i = 0; i < 100 && failed_at < 0; ++i) {
    if (dos::fputs(line.c_str(), f) == EOF) failed_at = i;
  }
  EXPECT_EQ(failed_at, 8192 / 101);    // the line that fills the second block
  EXPECT_EQ(dos::fputs("x", f), EOF);  // sticky
  EXPECT_EQ(dos::fputs("", f), EOF);
  EXPECT_EQ(dos::fclose(f), EOF);
  EXPECT_EQ(read_host(tree.path("FAIL.TXT")).size(), 5000u);
}

TEST_F(DosStreamTest, FailedFinalFlushIsReportedByClose) {
  fail_writes_after(10);
  dos::FILE* f = open_buffered("LAST.TXT");
  ASSERT_NE(f, nullptr);
  EXPECT_GE(dos::fputs("more than ten bytes\n", f), 0);  // still buffered
  EXPECT_EQ(dos::fclose(f), EOF);
  // The hook counts every file the program writes.
  fail_writes_after(0);
  f = open_buffered("NEXT.TXT");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(dos::fclose(f), 0);  // nothing to write is no failure
  f = open_buffered("NEXT.TXT");
  dos::fputs("x", f);
  EXPECT_EQ(dos::fclose(f), EOF);
}

TEST_F(DosStreamTest, StreamsLeftOpenAreFlushedAndClosed) {
  dos::FILE* f = open_buffered("LEFT.TXT");
  ASSERT_NE(f, nullptr);
  dos::fputs("kept\n", f);
  close_all_streams();
  EXPECT_EQ(read_host(tree.path("LEFT.TXT")), "kept\r\n");
}

TEST_F(DosStreamTest, RealFullDiskIsReported) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
  tree.dir("small");
  testing::SmallTmpfs mount(tree.path("small"));
  if (!mount.mounted()) GTEST_SKIP() << "cannot mount tmpfs here";
  // Map the small file system as its own drive.
  std::string error;
  ASSERT_TRUE(map_drive('D', tree.path("small"), &error)) << error;
  dos::FILE* f = open_buffered("D:\\BIG.TXT");
  ASSERT_NE(f, nullptr);
  std::string line(1023, 'z');
  line += '\n';
  int failed_at = -1;
  for (int i = 0; i < 200 && failed_at < 0; ++i) {
    if (dos::fputs(line.c_str(), f) == EOF) failed_at = i;
  }
  EXPECT_GE(failed_at, 0);
  EXPECT_EQ(dos::fputs("x", f), EOF);
  EXPECT_EQ(dos::fclose(f), EOF);
  reset_drives();  // lets go of the mounted directory before it goes
}

}  // namespace
}  // namespace w16::dosfs
