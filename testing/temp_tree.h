// temp_tree.h: the one temporary host tree of the tests: a directory under
// /tmp (or $TMPDIR), removed with everything in it on destruction, also
// when a test left parts of it unreadable or unsearchable, and at exit()
// of the process that made it (a death test's child runs no destructor).
#pragma once

#include <iosfwd>
#include <string>

namespace testing_support {

class TempTree {
 public:
  TempTree();
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  // The tree's top directory (absolute).
  const std::string& path() const { return root_; }
  // path() + "/" + relative
  std::string operator/(const std::string& relative) const;

  // Makes the directory `rel` and its parents (mode 0755).
  void dir(const std::string& rel) const;
  // Writes the file `rel` (parents made), replacing what was there.
  void write(const std::string& rel, const std::string& content = "") const;
  void write(const std::string& rel, std::streambuf* content) const;
  // The content of the file `rel`, "" when it cannot be read.
  std::string read(const std::string& rel) const;
  // Sets the change stamps of the directory `rel` an hour back, as a tree
  // left alone for a while has them.
  void age(const std::string& rel = "") const;

 private:
  std::string root_;
};

}  // namespace testing_support
