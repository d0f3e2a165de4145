// Tests of the ZIP member reader over archives held in memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

TEST(ZipScanTest, PassedOver) {
  const std::string sound = zip_bytes(named({"A.TXT", "B.TXT"}));
  const std::size_t central = sound.size() - 22 - 2 * (46 + 5);
  std::string offset_past_end = sound;  // the offset's high byte
  offset_past_end[sound.size() - 3] = '\x7F';
  std::string name_past_end = sound;  // the last header's L runs off the file
  name_past_end[central + 46 + 5 + 28] = '\xFF';
  const std::string no_end =  // the central directory without its end record
      sound.substr(0, sound.size() - 22);
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty file", ""},
      {"not an archive", std::string(5000, 'z')},
      {"cut short", sound.substr(0, sound.size() - 10)},
      {"no end record", no_end},
      {"offset field not read", "text PK\x05\x06 then 15 bytes"},
      {"directory offset past the end", offset_past_end},
      {"name past the end", name_past_end},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(scan(c.bytes), Records{"<invalid>"});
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

TEST(ZipScanTest, DirectoryOffsetIntoOtherDataEnds) {
  // The offset names the first local header: whatever it parses to, the
  // reader ends and takes nothing past the file.
  std::string bytes = zip_bytes(named({"A.TXT", "B.TXT", "C.TXT"}));
  bytes.replace(bytes.size() - 6, 4, std::string(4, '\0'));
  MemoryArchive archive(bytes);
  scan_zip_members(archive);
  EXPECT_LE(zip_member_count, bytes.size() / 46 + 1);
}

}  // namespace
