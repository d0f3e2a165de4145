// The one-way stack held against the code: every #include of the program and
// platform folders must be allowed by cmake/layers.txt, the table that the
// build links by. A file names its folder's library; an include names the
// library of the header's folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "testing/layer_table.h"
#include "testing/temp_tree.h"

namespace fs = std::filesystem;

namespace {

using testing_support::Layer;
using testing_support::read_layers;

bool is_test_file(const std::string& name) {
  return name.ends_with("_test.cpp") || name.ends_with("test_support.h");
}

// Host headers that the program (everything above the platform) never
// includes: it sees the host only through win16.h and dos.h.
bool is_host_header(const std::string& header) {
  static const std::regex host(
      R"(^(unistd|fcntl|dirent|pwd|poll|signal|termios|dlfcn|pthread)\.h$|^sys/|^ncurses|^curses|^SDL)");
  return std::regex_search(header, host);
}

// Every include of the program and platform folders under `top` that the
// table does not allow, as "file:line: why".
std::vector<std::string> violations(const fs::path& top) {
  std::vector<Layer> layers = read_layers(top / "cmake/layers.txt");
  std::vector<std::string> found;
  if (layers.empty()) {
    found.push_back("cmake/layers.txt: no table");
    return found;
  }
  static const std::regex quoted(R"(^\s*#\s*include\s*"([^"]+)\")");
  static const std::regex angled(R"(^\s*#\s*include\s*<([^>]+)>)");
  std::set<std::string> roots;
  for (const Layer& l : layers)
    roots.insert(l.folder.substr(0, l.folder.find('/')));
  for (const std::string& root : roots) {
    if (!fs::is_directory(top / root)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(top / root)) {
      if (!entry.is_regular_file()) continue;
      std::string ext = entry.path().extension();
      if (ext != ".cpp" && ext != ".h") continue;
      std::string rel = fs::relative(entry.path(), top).generic_string();
      const Layer* from = testing_support::layer_of(layers, rel);
      if (!from) continue;
      bool test = is_test_file(entry.path().filename());
      bool program =
          rel.rfind("platform/", 0) != 0 && from->library != "vururedu_testing";
      std::ifstream in(entry.path());
      std::string line;
      for (int n = 1; std::getline(in, line); ++n) {
        std::smatch m;
        std::string where = rel + ":" + std::to_string(n) + ": ";
        if (std::regex_search(line, m, angled)) {
          if (program && !test && is_host_header(m[1])) {
            found.push_back(where + "host header <" + m[1].str() +
                            "> above the platform");
          }
          continue;
        }
        if (!std::regex_search(line, m, quoted)) continue;
        std::string header = m[1];
        const Layer* to = testing_support::layer_of(layers, header);
        if (!to) {
          found.push_back(where + "\"" + header + "\" is in no layer");
          continue;
        }
        if (to->library == from->library || from->uses.count(to->library))
          continue;
        if (test &&
            (to->library == "vururedu_testing" || to->library == "resources" ||
             to->library.rfind("w16_", 0) == 0)) {
          continue;
        }
        found.push_back(where + from->library + " may not include \"" + header +
                        "\" (" + to->library + ")");
      }
    }
  }
  return found;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

TEST(IncludeRulesTest, EveryIncludeOfTheTreeFollowsTheStack) {
  std::vector<std::string> bad = violations(VURUREDU_SOURCE_DIR);
  EXPECT_TRUE(bad.empty()) << joined(bad);
}

// The check itself: a small tree with the real table, where each file makes
// one kind of fault (or none).
TEST(IncludeRulesTest, FindsUpwardSidewaysUnknownAndHostIncludes) {
  testing_support::TempTree tree;
  tree.write("cmake/layers.txt",
             std::ifstream(fs::path(VURUREDU_SOURCE_DIR) / "cmake/layers.txt")
                 .rdbuf());
  tree.write("catalog/reader.cpp",
             "#include \"catalog/reader.h\"\n#include \"platform/dos.h\"\n"
             "#include \"shell/entry.h\"\n");
  tree.write("platform/dos/files.cpp",
             "#include \"platform/host/write_budget.h\"\n#include <unistd.h>\n"
             "#include \"platform/user/user.h\"\n");
  tree.write("settings/dialog.cpp",
             "#include <unistd.h>\n#include \"nowhere/x.h\"\n");
  tree.write("settings/dialog_test.cpp",
             "#include <unistd.h>\n#include \"testing/program_run.h\"\n"
             "#include \"platform/user/user.h\"\n#include \"shell/entry.h\"\n");
  std::vector<std::string> bad = violations(tree.path());
  std::vector<std::string> want = {
      "catalog/reader.cpp:3: catalog may not include \"shell/entry.h\" (shell)",
      "platform/dos/files.cpp:3: w16_dos may not include "
      "\"platform/user/user.h\" (w16_user)",
      "settings/dialog.cpp:1: host header <unistd.h> above the platform",
      "settings/dialog.cpp:2: \"nowhere/x.h\" is in no layer",
      "settings/dialog_test.cpp:4: settings may not include \"shell/entry.h\" "
      "(shell)",
  };
  std::sort(bad.begin(), bad.end());
  EXPECT_EQ(bad, want);
}

}  // namespace
