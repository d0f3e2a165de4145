// layer_table.h: cmake/layers.txt read as the tests of the stack hold the
// tree against it: one row per folder (or file) with its library and the
// libraries that it may use.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace testing_support {

struct Layer {
  std::string folder;   // "platform/user", or a file: "platform/win16.h"
  std::string library;  // "w16_user"
  std::set<std::string> uses;
};

// The rows of the table at `table`, top to bottom (empty when it cannot be
// read).
std::vector<Layer> read_layers(const std::filesystem::path& table);

// The layer that owns `path` (relative to the tree's top): the longest
// folder of the table that is the path or a parent of it; nullptr if none.
const Layer* layer_of(const std::vector<Layer>& layers,
                      const std::string& path);

// The layer whose library is `library`, or nullptr.
const Layer* layer_named(const std::vector<Layer>& layers,
                         const std::string& library);

}  // namespace testing_support
