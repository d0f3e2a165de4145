// layer_table.cpp: the stack's table as the tests read it.
#include "testing/layer_table.h"

#include <fstream>
#include <sstream>

namespace testing_support {

// A row such as "a/b lib: x y" is cut at its first colon into folder and library before it and the
// used names after it. Blank lines, lines starting with '#' and lines without a colon are passed
// over.
std::vector<Layer> read_layers(const std::filesystem::path& table) {
  std::vector<Layer> layers;
  std::ifstream in(table);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::istringstream head(line.substr(0, colon));
    std::istringstream tail(line.substr(colon + 1));
    Layer l;
    head >> l.folder >> l.library;
    for (std::string u; tail >> u;) l.uses.insert(u);
    layers.push_back(l);
  }
  return layers;
}

// The result points into `layers`, so it is good only while that vector lives unchanged.
const Layer* layer_of(const std::vector<Layer>& layers,
                      const std::string& path) {
  const Layer* best = nullptr;
  for (const Layer& l : layers) {
    // The '/' check keeps a row "platform/user" from claiming "platform/user2/a.cpp".
    bool inside =
        path == l.folder || (path.size() > l.folder.size() &&
                             path.compare(0, l.folder.size(), l.folder) == 0 &&
                             path[l.folder.size()] == '/');
    // A file's own row beats its folder's, being longer.
    if (inside && (!best || l.folder.size() > best->folder.size())) best = &l;
  }
  return best;
}

const Layer* layer_named(const std::vector<Layer>& layers,
                         const std::string& library) {
  for (const Layer& l : layers) {
    if (l.library == library) return &l;
  }
  return nullptr;
}

}  // namespace testing_support
