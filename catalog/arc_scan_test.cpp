// Tests of the ARC member reader over archives held in memory.
#include "catalog/arc_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/memory_archive.h"

namespace {

using catalog_test::member_records;
using catalog_test::MemoryArchive;
using catalog_test::read_fixture;
using testing_support::arc_bytes;
using testing_support::arc_entries;
using testing_support::ArcEntry;
using Records = std::vector<std::string>;

struct Scan {
  bool listed;
  Records records;  // also those read before a faulty header
};

Scan scan(const std::string& bytes) {
  MemoryArchive archive(bytes);
  const bool listed = scan_arc_members(archive);
  return {listed, member_records(arc_member_count)};
}

TEST(ArcScanTest, ArchivesOfTheArcCommand) {
  // Stored, crunched and packed members, picked by their content; a member
  // name whose field holds bytes after its terminator (TINY).
  Scan methods = scan(read_fixture("arc_methods.arc"));
  EXPECT_TRUE(methods.listed);
  EXPECT_EQ(methods.records,
            (Records{"ARCHIVE .EXE", "EMPTY   .TXT", "NOTES   .TXT",
                     "RUNS    .DAT", "TINY    .   "}));
  Scan squashed = scan(read_fixture("arc_squashed.arc"));
  EXPECT_TRUE(squashed.listed);
  EXPECT_EQ(squashed.records, (Records{"NOTES   .TXT", "RUNS    .DAT"}));
}

TEST(ArcScanTest, EndMarkerAloneListsNothing) {
  Scan s = scan(std::string("\x1A\x00", 2));
  EXPECT_TRUE(s.listed);
  EXPECT_EQ(s.records, Records{});
}

TEST(ArcScanTest, NameFieldWithoutTerminatorTakesItsThirteenBytes) {
  Scan s = scan(arc_bytes(arc_entries({"ABCDEFGHI.JKL"})));
  EXPECT_TRUE(s.listed);
  EXPECT_EQ(s.records, Records{"ABCDEFGH.JKL"});
}

TEST(ArcScanTest, PassedOver) {
  const std::string two = arc_bytes(arc_entries({"ONE.TXT", "TWO.TXT"}));
  std::string past_end = two;  // the first size points past the end
  past_end[15 + 3] = '\x01';
  // Sizes that wrap the 32-bit position to the header itself and before it.
  std::vector<ArcEntry> to_itself = arc_entries({"ONE.TXT"});
  to_itself[0].size = 0xFFFFFFFFu - 28;
  std::vector<ArcEntry> before_it = arc_entries({"ONE.TXT", "TWO.TXT"});
  before_it[1].size = 0xFFFFFFFFu - 50;  // back to position 10
  // Past the end, it wraps to position 3, inside the header it left.
  std::vector<ArcEntry> into_it = arc_entries({"ONE.TXT"});
  into_it[0].size = 0xFFFFFFFFu - 25;
  const struct {
    const char* what;
    std::string bytes;
    std::size_t read_before;  // members read before the faulty header
  } cases[] = {
      {"empty file", "", 0},
      {"no marker", "PK\x03\x04 not an arc", 0},
      {"marker alone", "\x1A", 0},
      {"member header cut short", two.substr(0, 18), 0},
      {"cut off after a member", arc_bytes(arc_entries({"ONE.TXT"}), false), 1},
      {"second header without marker", two.substr(0, 32) + "X", 1},
      {"size past the end", past_end, 1},
      {"wraps to itself", arc_bytes(to_itself), 1},
      {"wraps before itself", arc_bytes(before_it), 2},
      {"wraps into itself", arc_bytes(into_it), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scan s = scan(c.bytes);
    EXPECT_FALSE(s.listed);
    EXPECT_EQ(s.records.size(), c.read_before);
  }
}

TEST(ArcScanTest, MoreMembersThanTheTablesFirstRoom) {
  std::vector<std::string> names;
  for (int i = 0; i < 1200; ++i)
    names.push_back("F" + std::to_string(i) + ".A");
  Scan s = scan(arc_bytes(arc_entries(names)));
  EXPECT_TRUE(s.listed);
  ASSERT_EQ(s.records.size(), names.size());
  EXPECT_EQ(s.records[1199], catalog_test::record_of("F1199.A"));
}

}  // namespace
