// The one-way stack held at link time: every call that a built library makes
// into another library of the tree must be one that cmake/layers.txt lets it
// make. Every library is static with the source root on its include path, so
// a function declared by hand and called upwards would build and link; the
// symbol tables of the built libraries show it.
//
// A library may call what it defines itself and what the libraries it uses
// define. The program's libraries (above the platform) call the platform
// only through its three API headers: a symbol that they declare counts as
// w16_api's, wherever it is defined. The platform calls up into the program
// only through the two calls that those headers declare for it: WinMain and
// module_resources.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testing/layer_table.h"

namespace fs = std::filesystem;
using testing_support::Layer;

namespace {

// What one built library defines and leaves undefined, from its symbol
// table: demangled names, each undefined one with the object file that
// calls it.
struct Symbols {
  std::set<std::string> defined;
  std::vector<std::pair<std::string, std::string>> undefined;  // name, object
};

// The symbol's name without its parameter list, its ABI tags and
// qualifiers: "dos::fopen(char const*, char const*)" is "dos::fopen".
std::string qualified_name(const std::string& symbol) {
  std::string name = symbol.substr(0, symbol.find('('));
  static const std::regex tag(R"(\[abi:[^\]]*\])");
  return std::regex_replace(name, tag, "");
}

// The names that the platform's API headers declare, qualified by the
// namespace that they stand in: every identifier that is called or declared
// as a function there (a generous reading: a macro's name is among them,
// which never names a symbol) and every extern object.
std::set<std::string> api_names(const fs::path& top) {
  std::set<std::string> names;
  for (const char* header :
       {"platform/win16.h", "platform/dos.h", "platform/resource.h"}) {
    std::ifstream in(top / header);
    std::stringstream text;
    text << in.rdbuf();
    std::string code =
        std::regex_replace(text.str(), std::regex("//[^\n]*"), "");
    std::vector<std::string> namespaces;
    std::vector<int> depths;  // brace depth at which each namespace opened
    int depth = 0;
    static const std::regex token(
        R"(namespace\s+([A-Za-z_][\w:]*)\s*\{|extern\s+[^;(]*?\b([A-Za-z_]\w*)\s*;|\b([A-Za-z_]\w*)\s*\(|\{|\})");
    for (std::sregex_iterator it(code.begin(), code.end(), token), end;
         it != end; ++it) {
      const std::smatch& m = *it;
      std::string prefix;
      for (const std::string& n : namespaces) prefix += n + "::";
      if (m[1].matched) {
        namespaces.push_back(m[1]);
        depths.push_back(depth++);
      } else if (m[2].matched) {
        names.insert(prefix + m[2].str());
      } else if (m[3].matched) {
        names.insert(prefix + m[3].str());
      } else if (m.str() == "{") {
        ++depth;
      } else if (--depth >= 0 && !depths.empty() && depths.back() == depth) {
        namespaces.pop_back();
        depths.pop_back();
      }
    }
  }
  return names;
}

bool is_program(const Layer& layer) {
  return layer.folder.rfind("platform", 0) != 0;
}

// The calls of `libraries` that the table does not allow, as "LIBRARY
// (OBJECT) calls SYMBOL of DEFINER: ...".
std::vector<std::string> link_violations(
    const std::vector<Layer>& layers,
    const std::map<std::string, Symbols>& libraries,
    const std::set<std::string>& api) {
  static const std::set<std::string> calls_up = {"WinMain", "module_resources"};
  std::map<std::string, std::set<std::string>> definers;
  for (const auto& [library, symbols] : libraries) {
    for (const std::string& s : symbols.defined) definers[s].insert(library);
  }
  std::vector<std::string> found;
  for (const auto& [library, symbols] : libraries) {
    const Layer* from = testing_support::layer_named(layers, library);
    if (!from) {
      found.push_back(library + " is in no layer of cmake/layers.txt");
      continue;
    }
    for (const auto& [symbol, object] : symbols.undefined) {
      auto d = definers.find(symbol);
      if (d == definers.end() || d->second.count(library)) continue;
      bool allowed = false;
      for (const std::string& definer : d->second) {
        const Layer* to = testing_support::layer_named(layers, definer);
        std::string name = qualified_name(symbol);
        if (from->uses.count(definer) ||
            (is_program(*from) && !is_program(*to) &&
             from->uses.count("w16_api") && api.count(name)) ||
            (!is_program(*from) && is_program(*to) && calls_up.count(name))) {
          allowed = true;
        }
      }
      if (allowed) continue;
      std::string by;
      for (const std::string& definer : d->second)
        by += (by.empty() ? "" : ", ") + definer;
      found.push_back(library + " (" + object + ") calls " + symbol + " of " +
                      by + ", which cmake/layers.txt does not let it use");
    }
  }
  return found;
}

// One library's symbols, read with nm from the archive at `path`.
bool read_symbols(const std::string& path, Symbols* out, std::string* error) {
  std::string command =
      std::string("\"") + VURUREDU_NM + "\" -C \"" + path + "\" 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    *error = "cannot run " + command;
    return false;
  }
  // A lone object file has no member lines: it is its own object.
  std::string object = fs::path(path).filename(), line;
  char buffer[4096];
  std::string text;
  while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
  int status = pclose(pipe);
  if (status != 0) {
    *error = command + " failed:\n" + text;
    return false;
  }
  std::istringstream lines(text);
  // Each member starts with "NAME.o:"; a symbol line is a 16-digit value (or
  // blanks, when undefined), its kind and its name.
  static const std::regex symbol(R"(^([0-9a-f]{16}| {16}) (\S) (.+)$)");
  while (std::getline(lines, line)) {
    std::smatch m;
    if (line.ends_with(".o:")) {
      object = line.substr(0, line.size() - 1);
    } else if (std::regex_match(line, m, symbol)) {
      char kind = m[2].str()[0];
      if (kind == 'U') {
        out->undefined.emplace_back(m[3], object);
      } else if (std::isupper(static_cast<unsigned char>(kind)) ||
                 kind == 'u') {
        out->defined.insert(m[3]);
      }
    }
  }
  return true;
}

TEST(LinkRulesTest, EveryCallOfTheBuiltLibrariesFollowsTheStack) {
  fs::path top = VURUREDU_SOURCE_DIR;
  std::vector<Layer> layers =
      testing_support::read_layers(top / "cmake/layers.txt");
  ASSERT_FALSE(layers.empty());
  // "LIBRARY PATH" per line: every static library of the table built here,
  // and the object files of w16_main (platform/main.cpp).
  std::ifstream list(VURUREDU_LIBRARY_LIST);
  ASSERT_TRUE(list) << VURUREDU_LIBRARY_LIST;
  std::map<std::string, Symbols> libraries;
  for (std::string library, path; list >> library >> path;) {
    std::string error;
    ASSERT_TRUE(read_symbols(path, &libraries[library], &error)) << error;
  }
  // The stack's main libraries are among them: a list that lost them
  // would check nothing.
  for (const char* name :
       {"shell", "run", "catalog", "w16_user", "w16_dos", "w16_main"})
    EXPECT_TRUE(libraries.count(name)) << name;
  std::vector<std::string> bad =
      link_violations(layers, libraries, api_names(top));
  EXPECT_EQ(bad, std::vector<std::string>{});
}

// The check itself, on made-up symbol tables against the real table.
TEST(LinkRulesTest, FindsUpwardAndSidewaysCallsAndAllowsTheDeclaredOnes) {
  fs::path top = VURUREDU_SOURCE_DIR;
  std::vector<Layer> layers =
      testing_support::read_layers(top / "cmake/layers.txt");
  std::set<std::string> api = api_names(top);
  ASSERT_TRUE(api.count("DialogBox") && api.count("dos::fopen") &&
              api.count("module_resources"));
  ASSERT_FALSE(api.count("w16::dosfs::resolve_target"));

  std::map<std::string, Symbols> libs;
  libs["shell"].defined = {
      "WinMain(unsigned short, unsigned short, char*, "
      "int)"};
  libs["resources"].defined = {"module_resources"};
  libs["run"].defined = {"finish_count()"};
  libs["run"].undefined = {
      {"DialogBox(unsigned short, char const*, unsigned short, long)",
       "drive_loop.cpp.o"},                                 // the API: fine
      {"dos::fopen(char const*, char const*)", "a.cpp.o"},  // the API: fine
      {"w16::dosfs::resolve_target(char const*, w16::dosfs::Target*)",
       "b.cpp.o"},  // the DOS layer's own: not the API
      {"make_name_record(char const*, char*)", "c.cpp.o"},  // catalog: below
      {"strlen", "c.cpp.o"},  // the host's: no library of ours defines it
  };
  libs["catalog"].defined = {"make_name_record(char const*, char*)"};
  libs["w16_dos"].defined = {
      "DialogBox(unsigned short, char const*, unsigned short, long)",
      "dos::fopen(char const*, char const*)",
      "w16::dosfs::resolve_target(char const*, w16::dosfs::Target*)"};
  libs["w16_dos"].undefined = {
      {"finish_count()", "find.cpp.o"},                          // up: fails
      {"w16::user::get(unsigned short)", "find.cpp.o"},          // sideways
      {"w16::printable[abi:cxx11](char const*)", "find.cpp.o"},  // host: below
  };
  libs["w16_user"].defined = {"w16::user::get(unsigned short)"};
  libs["w16_user"].undefined = {
      {"module_resources", "window_table.cpp.o"},
      {"WinMain(unsigned short, unsigned short, char*, int)", "run.cpp.o"},
      {"dos::fopen(char const*, char const*)", "x.cpp.o"},  // sideways API
  };
  libs["w16_host"].defined = {"w16::printable[abi:cxx11](char const*)"};
  libs["nowhere"] = {};

  std::vector<std::string> bad = link_violations(layers, libs, api);
  std::sort(bad.begin(), bad.end());
  std::vector<std::string> want = {
      "nowhere is in no layer of cmake/layers.txt",
      "run (b.cpp.o) calls w16::dosfs::resolve_target(char const*, "
      "w16::dosfs::Target*) of w16_dos, which cmake/layers.txt does not let "
      "it use",
      "w16_dos (find.cpp.o) calls finish_count() of run, which "
      "cmake/layers.txt does not let it use",
      "w16_dos (find.cpp.o) calls w16::user::get(unsigned short) of w16_user, "
      "which cmake/layers.txt does not let it use",
      "w16_user (x.cpp.o) calls dos::fopen(char const*, char const*) of "
      "w16_dos, which cmake/layers.txt does not let it use",
  };
  EXPECT_EQ(bad, want);
}

}  // namespace
