// Tests of the ZIP member reader over archives held in memory.
#include "catalog/zip_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/archive_source.h"
#include "testing/memory_archive.h"

namespace {

using catalog_test::member_records;
using catalog_test::MemoryArchive;
using catalog_test::read_fixture;
using catalog_test::record_of;
using testing_support::zip_bytes;
using testing_support::ZipEntry;
using Records = std::vector<std::string>;

// Scans `bytes`; the records in stored order, or {"<invalid>"}.
Records scan(const std::string& bytes) {
  MemoryArchive archive(bytes);
  if (!scan_zip_members(archive)) return {"<invalid>"};
  return member_records(zip_member_count);
}

std::vector<ZipEntry> named(const std::vector<std::string>& names) {
  std::vector<ZipEntry> out;
  for (const std::string& n : names) out.push_back({n, "data", "", ""});
  return out;
}

TEST(SearchBackwardTest, FindsTheLastWholeOccurrence) {
  const std::string data = "xxPK\x05\x06yyPK\x05\x06zPK\x05";
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
  const int size = static_cast<int>(data.size());
  EXPECT_EQ(search_backward(bytes, size, "PK\x05\x06"), 8);
  EXPECT_EQ(search_backward(bytes, 12, "PK\x05\x06"), 8);  // ends at 12
  EXPECT_EQ(search_backward(bytes, 11, "PK\x05\x06"), 2);
  EXPECT_EQ(search_backward(bytes, 3, "PK\x05\x06"), -1);
  EXPECT_EQ(search_backward(bytes, 0, "PK\x05\x06"), -1);
}

TEST(ZipScanTest, ArchivesOfTwoWriters) {
  // By the zip command: folders, a folder entry, the same name in two
  // folders, mixed case as stored, a 0-byte member.
  EXPECT_EQ(scan(read_fixture("zip_cmd.zip")),
            (Records{"READ    .ME ", "READ    .ME ", "readme  .txt",
                     "SETUP   .EXE", "zero    .dat", "        .   "}));
  // By Python's zipfile: extra fields, a member comment, an archive comment.
  EXPECT_EQ(scan(read_fixture("zip_py.zip")),
            (Records{"Main    .C  ", "archive .tar", "verylong.mar"}));
}

TEST(ZipScanTest, MemberNames) {
  struct Case {
    std::string stored;
    std::string record;
  };
  const Case cases[] = {
      {"DOCS/READ.ME", "READ    .ME "},
      {"DOCS/", "        .   "},      // folder entry
      {"a\\b.txt", "a\\b     .txt"},  // '\' is no separator
      {"x/y/z.tar.gz", "z       .tar"},
      {std::string("AB\0CD/E.F", 9),
       "AB      .   "},  // the name ends at a zero
      {"", "        .   "},
      {std::string(400, 'n') + ".txt",
       "nnnnnnnn.txt"},  // past the working text
      {std::string(300, 'd') + "/" + std::string(3000, 'e') + "/LAST.TXT",
       "LAST    .TXT"},  // longer than the window
      {std::string(2500, 'q') + ".lst", "qqqqqqqq.lst"},
      // Control bytes would break the catalog's lines.
      {"a\nb.txt", "a_b     .txt"},
      {"dir\r\n/\x1B[2J.t\tt", "_[2J    .t_t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.substr(0, 40));
    EXPECT_EQ(
        scan(zip_bytes({{c.stored, "x", "", ""}, {"NEXT.TXT", "y", "", ""}})),
        (Records{c.record, "NEXT    .TXT"}));
  }
}

TEST(ZipScanTest, EmptyArchiveIsTheEndRecordAlone) {
  const std::string empty = zip_bytes({});
  ASSERT_EQ(empty.size(), 22u);
  EXPECT_EQ(scan(empty), Records{});
}

// A file of `length` bytes that holds `tail` at its end and zeros before
// it, as a sparse file does, without the memory; it counts its reads.
class SparseArchive : public ArchiveSource {
 public:
  SparseArchive(std::uint64_t length, std::string tail)
      : length_(length), tail_(std::move(tail)) {}
  std::uint32_t read_at(std::uint64_t pos, std::uint8_t* buffer,
                        std::uint32_t count) override {
    ++reads_;
    if (pos >= length_) return 0;
    const std::uint64_t left = length_ - pos;
    const auto got = static_cast<std::uint32_t>(left < count ? left : count);
    const std::uint64_t tail_start = length_ - tail_.size();
    for (std::uint32_t i = 0; i < got; ++i) {
      buffer[i] = pos + i < tail_start
                      ? 0
                      : static_cast<std::uint8_t>(tail_[pos + i - tail_start]);
    }
    return got;
  }
  std::uint64_t length() override { return length_; }
  int reads() const { return reads_; }

 private:
  std::uint64_t length_;
  std::string tail_;
  int reads_ = 0;
};

// An end record alone, with forged fields.
std::string end_record(std::uint32_t count, std::uint32_t size,
                       std::uint32_t offset) {
  std::string out = "PK\x05\x06";
  testing_support::put32(out, 0);
  testing_support::put16(out, count);
  testing_support::put16(out, count);
  testing_support::put32(out, size);
  testing_support::put32(out, offset);
  testing_support::put16(out, 0);
  return out;
}

TEST(ZipScanTest, PassedOverWhenNoDirectoryCanBeFound) {
  const std::string sound = zip_bytes(named({"A.TXT", "B.TXT"}));
  const std::size_t end = sound.size() - 22;
  std::string forged = sound;  // offset and size both name no header
  forged.replace(end + 12, 8, "\x10\x00\x00\x00\x01\x00\x00\x00", 8);
  // 43 headers' worth of zeros where the end record puts the directory.
  std::string zeros(2000 + 43 * 46, '\0');
  zeros += end_record(43, 43 * 46, 2000);
  testing_support::ZipLayout no_record;  // ZIP64 placeholders, record gone
  no_record.zip64 = testing_support::ZipLayout::Zip64::kPlaceholders;
  std::string lost = zip_bytes({{"A.TXT", "a"}}, no_record);
  lost.replace(lost.size() - 22 - 20 - 56, 4, "XXXX");
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty file", ""},
      {"not an archive", std::string(5000, 'z')},
      {"cut short", sound.substr(0, sound.size() - 10)},
      {"no end record", sound.substr(0, end)},
      {"offset field not read", "text PK\x05\x06 then 15 bytes"},
      {"offset and size name no header", forged},
      {"a directory of zeros", zeros},
      {"ZIP64 placeholders without their record", lost},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(scan(c.bytes), Records{"<invalid>"});
  }
}

TEST(ZipScanTest, ForgedCountsCostWhatTheBytesHold) {
  // A 4 GiB file of zeros whose end record claims a directory of 93 million
  // headers from offset 0; and the same as a ZIP64 record claiming 2^60
  // members. Each is passed over after a handful of reads.
  const std::uint64_t four_gib = std::uint64_t{1} << 32;
  std::string zip64 = "PK\x06\x06";
  testing_support::put32(zip64, 44);
  testing_support::put32(zip64, 0);
  zip64 += std::string(12, '\0');
  for (int i = 0; i < 2; ++i) {  // counts
    testing_support::put32(zip64, 0);
    testing_support::put32(zip64, 0x10000000u);
  }
  testing_support::put32(zip64, 0xFFFFFF00u);  // size
  testing_support::put32(zip64, 0);
  testing_support::put32(zip64, 0);  // offset
  testing_support::put32(zip64, 0);
  zip64 += "PK\x06\x07";
  testing_support::put32(zip64, 0);
  testing_support::put32(zip64, static_cast<std::uint32_t>(four_gib - 22 - 76));
  testing_support::put32(zip64, 0);
  testing_support::put32(zip64, 1);
  const std::string tails[] = {
      end_record(0xFFFF, 0xFFFFFFEAu, 0),
      zip64 + end_record(0xFFFF, 0xFFFFFFFFu, 0xFFFFFFFFu),
  };
  for (const std::string& tail : tails) {
    SparseArchive sparse(four_gib, tail);
    EXPECT_FALSE(scan_zip_members(sparse));
    EXPECT_LE(sparse.reads(), 6);
  }
  // Real headers under forged counts and sizes: the two are listed.
  std::string sound = zip_bytes(named({"A.TXT", "B.TXT"}));
  sound.replace(sound.size() - 14, 8, "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8);
  EXPECT_EQ(scan(sound), (Records{"A       .TXT", "B       .TXT"}));
}

TEST(ZipScanTest, ListEndsAtThePlaceThatHoldsNoWholeHeader) {
  const std::string sound = zip_bytes(named({"A.TXT", "B.TXT", "C.TXT"}));
  const std::size_t second = sound.size() - 22 - 2 * (46 + 5);
  std::string unsigned_header = sound;  // the second header's signature
  unsigned_header[second + 3] = '\x09';
  std::string into_end = sound;  // the third header's name would reach into
                                 // the end record
  into_end[second + 46 + 5 + 28] = '\x20';
  EXPECT_EQ(scan(unsigned_header), Records{"A       .TXT"});
  EXPECT_EQ(scan(into_end), (Records{"A       .TXT", "B       .TXT"}));
}

TEST(ZipScanTest, Zip64AndDataInFrontListEveryMember) {
  using Layout = testing_support::ZipLayout;
  const std::vector<ZipEntry> members = {
      {"DOCS/READ.ME", "r"}, {"B.TXT", "b"}, {"SUB/", ""}};
  const Records expected = {"READ    .ME ", "B       .TXT", "        .   "};
  const struct {
    const char* what;
    std::string prefix;
    bool counted;
  } fronts[] = {
      {"nothing in front", "", true},
      {"a stub its offsets count", std::string(5000, 's'), true},
      {"a stub prepended later", std::string(5000, 's'), false},
      {"a container's 4-byte header", "JM\x01\x00", false},
  };
  for (Layout::Zip64 zip64 :
       {Layout::Zip64::kNone, Layout::Zip64::kPlaceholders,
        Layout::Zip64::kBeside}) {
    for (const auto& front : fronts) {
      SCOPED_TRACE(std::string(front.what) + ", ZIP64 " +
                   std::to_string(static_cast<int>(zip64)));
      Layout layout;
      layout.prefix = front.prefix;
      layout.prefix_counted = front.counted;
      layout.zip64 = zip64;
      EXPECT_EQ(scan(zip_bytes(members, layout)), expected);
    }
  }
}

TEST(ZipScanTest, Zip64PastSixteenBitCounts) {
  // 70,000 members: the 16-bit count wraps to 4,464, the ZIP64 record holds
  // the count; the 32-bit offset fields are real beside it, or placeholders.
  using Layout = testing_support::ZipLayout;
  for (Layout::Zip64 zip64 :
       {Layout::Zip64::kPlaceholders, Layout::Zip64::kBeside}) {
    Layout layout;
    layout.zip64 = zip64;
    layout.local_headers = false;
    testing_support::ZipWriter writer(layout);
    for (int i = 0; i < 70000; ++i) {
      writer.add({"d/M" + std::to_string(i) + ".TXT", ""});
    }
    const Records records = scan(writer.finish());
    ASSERT_EQ(records.size(), 70000u);
    EXPECT_EQ(records.front(), record_of("M0.TXT"));
    EXPECT_EQ(records.back(), record_of("M69999.TXT"));
  }
}

TEST(ZipScanTest, ArchiveCommentAtTheTailLimit) {
  const std::string sound = zip_bytes(named({"A.TXT"}), std::string(3050, 'c'));
  EXPECT_EQ(scan(sound), Records{"A       .TXT"});
  EXPECT_EQ(scan(zip_bytes(named({"A.TXT"}), std::string(3051, 'c'))),
            Records{"<invalid>"});
}

TEST(ZipScanTest, SignatureInTheCommentIsTakenAsTheEndRecord) {
  // The comment holds a whole end record whose directory offset names the
  // real end record, so the later one lists nothing.
  const std::string plain = zip_bytes(named({"A.TXT", "B.TXT"}));
  std::string fake = "PK\x05\x06" + std::string(12, '\0');
  testing_support::put32(fake, static_cast<std::uint32_t>(plain.size() - 22));
  fake += std::string(2, '\0');
  const std::string archive =
      zip_bytes(named({"A.TXT", "B.TXT"}), "note " + fake);
  EXPECT_EQ(scan(archive), Records{});
}

TEST(ZipScanTest, CentralDirectoryCrossingTheWindowManyTimes) {
  // Names of irregular lengths, many longer than the header before them, so
  // that headers cross the window's end at every kind of place.
  std::vector<ZipEntry> entries;
  Records expected;
  for (int i = 0; i < 700; ++i) {
    // Short and long names in turn: a long one after a short one is where
    // a header crosses the window's end.
    const std::size_t length = i % 2 ? 150 + (i * 37) % 150 : 1 + i % 7;
    const std::string dir(length, static_cast<char>('a' + i % 26));
    const std::string leaf = "M" + std::to_string(i) + ".Dat";
    ZipEntry e{dir + "/" + leaf, "", "", ""};
    if (i % 5 == 0) e.extra = std::string((i * 13) % 40, 'x');
    if (i % 4 == 0) e.comment = std::string((i * 7) % 30, 'k');
    entries.push_back(e);
    expected.push_back(record_of(leaf));
  }
  // The fixture must hold headers that the refill rule alone would leave
  // crossing the window's end.
  std::uint32_t offset = 0, before = 0;
  int crossing = 0;
  for (const ZipEntry& e : entries) {
    if (offset + before >= 2048) offset = 0;
    if (offset + 46 + e.name.size() > 2048) ++crossing;
    before = static_cast<std::uint32_t>(46 + e.name.size() + e.extra.size() +
                                        e.comment.size());
    offset += before;
  }
  EXPECT_GT(crossing, 5);
  EXPECT_EQ(scan(zip_bytes(entries)), expected);
}

TEST(ZipScanTest, HeaderSizesPastSixteenBits) {
  ZipEntry big{"BIG.BIN", "", "", ""};
  big.extra = std::string(40000, 'e');
  big.comment = std::string(40000, 'k');
  EXPECT_EQ(
      scan(zip_bytes(
          {big, {"AFTER.TXT", "", "", ""}, big, {"LAST.TXT", "", "", ""}})),
      (Records{"BIG     .BIN", "AFTER   .TXT", "BIG     .BIN",
               "LAST    .TXT"}));
}

TEST(ZipScanTest, DirectoryOffsetIntoOtherDataIsNotTaken) {
  // The offset names the first local header, which is no central header:
  // the directory is found where it ends, before the end record.
  std::string bytes = zip_bytes(named({"A.TXT", "B.TXT", "C.TXT"}));
  bytes.replace(bytes.size() - 6, 4, std::string(4, '\0'));
  EXPECT_EQ(scan(bytes),
            (Records{"A       .TXT", "B       .TXT", "C       .TXT"}));
}

}  // namespace
