// Whole-program tests of ZIP listing over archives as real tools write them
// (zip, Python's zipfile) and as forgers shape them: each archive's block in
// the catalog against Python's zipfile's list of the same archive, a forged
// sparse file, and Cancel during a large archive.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "catalog/name_record.h"
#include "testing/archive_bytes.h"
#include "testing/program_run.h"
#include "testing/program_texts.h"

namespace whole_program {
namespace {

using testing_support::before_value;
using testing_support::filled;
using testing_support::logged;
using testing_support::logs_format;

// Whether a window log line shows the notice of a passed-over archive, of
// either kind.
bool is_bypass_notice(const std::string& line) {
  return logs_format(line, ZIP_BYPASS_FORMAT) ||
         logs_format(line, ARC_BYPASS_FORMAT);
}

const char kSettings[] =
    "[DavuzOzo]\r\n"
    "Nebrodir=D:\\\r\n"
    "[VuRurEdu]\r\n"
    "Xwsearch=C\r\n"
    "dozips=YES\r\n"
    "doarcs=NO\r\n";

bool have_command(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1")
                         .c_str()) == 0;
}

// Runs a shell command; fails the test when it does not succeed.
void shell(const std::string& command) {
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

std::string command_output(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
    out.append(buffer, n);
  pclose(p);
  return out;
}

// The member lines that the catalog holds for each archive, by what Python's
// zipfile lists: each stored name (in the bytes the archive holds) by its
// part after the last '/', as a record, sorted, then shown. One Python
// process for all of them.
std::map<std::string, std::vector<std::string>> python_member_lines(
    const std::vector<std::string>& paths) {
  std::string command =
      "python3 -c 'import sys, zipfile\n"
      "for f in sys.argv[1:]:\n"
      "    for i in zipfile.ZipFile(f).infolist():\n"
      "        e = \"utf-8\" if i.flag_bits & 0x800 else \"cp437\"\n"
      "        print(f, i.filename.encode(e).hex())'";
  for (const std::string& p : paths) command += " '" + p + "'";
  std::map<std::string, std::vector<name_record>> records;
  std::istringstream lines(command_output(command));
  std::string path, hex;
  while (lines >> path >> hex) {
    std::string name;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
      name.push_back(
          static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    const std::size_t slash = name.rfind('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    name_record r;
    make_name_record(name.c_str(), r.text);
    records[path].push_back(r);
  }
  std::map<std::string, std::vector<std::string>> out;
  for (auto& [file, list] : records) {
    std::sort(list.begin(), list.end(),
              [](const name_record& a, const name_record& b) {
                return std::strcmp(a.text, b.text) < 0;
              });
    for (name_record& r : list) {
      apply_case_rule(r.text);
      char text[20];
      format_name(r.text, text);
      out[file].push_back(text);
    }
  }
  return out;
}

// The catalog's archive blocks: the opening line's name -> the lines between.
std::map<std::string, std::vector<std::string>> archive_blocks(
    const std::string& catalog) {
  std::map<std::string, std::vector<std::string>> blocks;
  std::istringstream in(catalog);
  std::string line;
  std::vector<std::string>* block = nullptr;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("(AorZ)", 0) == 0) {
      block = &blocks[line.substr(6)];
    } else if (line == "(EndAorZ)") {
      block = nullptr;
    } else if (block != nullptr) {
      block->push_back(line);
    }
  }
  return blocks;
}

class ArchiveProgramTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    write_file(program.home + "/DAVUZOZO.INI", kSettings);
  }
};

TEST_F(ArchiveProgramTest, RealToolsArchivesListAsPythonsZipfileLists) {
  if (!have_command("zip") || !have_command("python3")) {
    GTEST_SKIP() << "needs zip and python3";
  }
  const std::string src = dir / "src";
  write_file(src + "/readme.txt", "read me");
  write_file(src + "/DOCS/Guide.Html", "<p>");
  write_file(src + "/bin/setup.exe", "MZ");
  write_file(src + "/a b/long name.markdown", "# x");
  const std::string t = tree + "/";
  const std::string in_src = "cd '" + src + "' && ";
  // Info-ZIP: ZIP64 records forced (the end record's offset 0xFFFFFFFF);
  // streamed to a pipe (data descriptors, ZIP64 records); plain.
  shell(in_src + "zip -q -r -fz '" + t + "FZ.ZIP' .");
  shell(in_src + "zip -q -r - . | cat > '" + t + "STREAM.ZIP'");
  shell(in_src + "zip -q -r '" + dir.path() + "/plain.zip' .");
  // Data in front: a stub prepended without `zip -A`, the same stub with
  // the offsets adjusted, a 4-byte container header.
  write_file(dir / "stub", std::string(3000, '#') + "\n");
  const std::string plain = dir / "plain.zip";
  shell("cat '" + dir.path() + "/stub' '" + plain + "' > '" + t + "STUB.ZIP'");
  shell("cat '" + dir.path() + "/stub' '" + plain + "' > '" + t +
        "STUBA.ZIP' && zip -q -A '" + t + "STUBA.ZIP'");
  shell("{ printf 'JM\\001\\000'; cat '" + plain + "'; } > '" + t +
        "JMOD.ZIP'");
  // Python's zipfile: 65,566 members (ZIP64 end records past 65,535), the
  // same behind a 4-byte header, and names holding line ends and escapes.
  shell(
      "python3 -c 'import sys, zipfile\n"
      "with zipfile.ZipFile(sys.argv[1], \"w\") as z:\n"
      "    for i in range(65566): z.writestr(f\"d{i % 7}/M{i}.Txt\", \"\")\n"
      "with zipfile.ZipFile(sys.argv[2], \"w\") as z:\n"
      "    for n in [\"a\\nb.txt\", \"dir/c\\rd.e\\x1bf\", "
      "\"\\xe9t\\xe9.txt\"]:\n"
      "        z.writestr(n, \"x\")' '" +
      t + "MANY.ZIP' '" + t + "CTRL.ZIP'");
  shell("{ printf 'JM\\001\\000'; cat '" + t + "MANY.ZIP'; } > '" + t +
        "JMANY.ZIP'");

  RunResult r = program.run("click 1\n");

  ASSERT_EQ(r.exit_status, 0) << r.err;
  for (const std::string& line : r.log) {
    EXPECT_FALSE(is_bypass_notice(line)) << line;
  }
  const auto blocks = archive_blocks(read_file(catalog()));
  const struct {
    const char* file;
    const char* shown;
  } archives[] = {
      {"FZ.ZIP", "Fz.Zip"},       {"STREAM.ZIP", "Stream.Zip"},
      {"STUB.ZIP", "Stub.Zip"},   {"STUBA.ZIP", "Stuba.Zip"},
      {"JMOD.ZIP", "Jmod.Zip"},   {"MANY.ZIP", "Many.Zip"},
      {"JMANY.ZIP", "Jmany.Zip"}, {"CTRL.ZIP", "Ctrl.Zip"},
  };
  std::vector<std::string> paths;
  for (const auto& a : archives) paths.push_back(t + a.file);
  const auto expected = python_member_lines(paths);
  for (const auto& a : archives) {
    SCOPED_TRACE(a.file);
    const auto block = blocks.find(a.shown);
    ASSERT_NE(block, blocks.end());
    ASSERT_EQ(expected.count(t + a.file), 1u);
    EXPECT_GT(expected.at(t + a.file).size(), 2u);
    EXPECT_EQ(block->second, expected.at(t + a.file));
  }
  // One member, one line: the control bytes are shown as '_'.
  EXPECT_EQ(blocks.at("Ctrl.Zip"),
            (std::vector<std::string>{"A_b.Txt", "C_d.E_f",
                                      "\xC3\xA9t\xC3\xA9.Txt"}));
}

TEST_F(ArchiveProgramTest, ForgedSparseFileCostsOneNotice) {
  // 4 GiB of zeros (a hole, no disk space) ending in an end record that
  // claims a directory of 65,535 members over the whole file from offset 0.
  const std::string sparse = tree + "/SPARSE.ZIP";
  const std::uint64_t size = std::uint64_t{1} << 32;
  write_file(sparse, "");
  ASSERT_EQ(::truncate(sparse.c_str(), static_cast<off_t>(size - 22)), 0);
  std::string end = "PK\x05\x06";
  end += std::string(4, '\0') + "\xFF\xFF\xFF\xFF";
  end += "\xEA\xFF\xFF\xFF" + std::string(6, '\0');
  FILE* f = std::fopen(sparse.c_str(), "ab");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fwrite(end.data(), 1, end.size(), f), 22u);
  std::fclose(f);
  write_file(tree + "/TOOLS.ZIP",
             testing_support::zip_bytes({{"A.TXT", "a"}, {"B.TXT", "b"}}));

  RunResult r = program.run("click 1\n");

  ASSERT_EQ(r.exit_status, 0) << r.err;
  int notices = 0;
  for (const std::string& line : r.log) {
    if (is_bypass_notice(line)) ++notices;
  }
  EXPECT_EQ(notices, 1) << ::testing::PrintToString(r.log);
  EXPECT_TRUE(log_has(r.log, logged(filled(ZIP_BYPASS_FORMAT, "SPARSE.ZIP"))));
  EXPECT_EQ(read_file(catalog()),
            "(Dir)C:\\\r\n"
            "(AorZ)Tools.Zip\r\n"
            "A.Txt\r\n"
            "B.Txt\r\n"
            "(EndAorZ)\r\n"
            "Sparse.Zip\r\n"
            "Tools.Zip\r\n");
}

TEST_F(ArchiveProgramTest,
       CancelWhileAMillionMemberArchiveIsReadEndsTheRunAfterIt) {
  // No message is handled while an archive is read: Cancel, pressed 100 ms
  // after Ok, waits for the archive's end and is taken at the next file.
  // Should the archive be read faster than that, the notice of C.ZIP keeps
  // the progress dialog disabled, and Cancel is still taken before the
  // walk's last file.
  testing_support::ZipLayout layout;
  layout.zip64 = testing_support::ZipLayout::Zip64::kPlaceholders;
  testing_support::ZipWriter writer(layout);
  char name[32];
  for (int i = 0; i < 1000000; ++i) {
    std::snprintf(name, sizeof name, "src/M%07d.C", i);
    writer.add({name, ""});
  }
  write_file(tree + "/A.ZIP", writer.finish());
  write_file(tree + "/B.TXT", "b");
  write_file(tree + "/C.ZIP", "not an archive");
  write_file(tree + "/D.TXT", "d");
  const std::string previous = "(Dir)C:\\\r\nOld.Txt\r\n";
  write_file(catalog(), previous);

  RunResult r = program.run("click 1\nwait 100\nclick 220\n");

  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_TRUE(log_has(r.log, logged(ABORTED_TEXT)))
      << ::testing::PrintToString(r.log);
  EXPECT_FALSE(log_has(r.log, before_value(FINISHED_FORMAT)));
  EXPECT_EQ(read_file(catalog()), previous);
  EXPECT_FALSE(file_exists(catalog_dir + "/XWTEMP.TMP"));
}

}  // namespace
}  // namespace whole_program
