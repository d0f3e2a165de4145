// other_user.h: running the program as another user than the test's own
// (nobody), for tests of what permissions forbid, which bind no root. The
// build's binary may lie below a directory that nobody cannot enter (a
// clone in root's home, or below a 0700 temporary directory), so the run
// uses a copy in a fresh directory under /tmp that every user may enter.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

class OtherUser {
 public:
  // Prepares runs as nobody that reach `tree` (the test's temporary tree,
  // which is opened to every user on the way). ready() says whether it
  // worked; why_not() says why not, for the skip.
  explicit OtherUser(const std::string& tree);
  ~OtherUser();
  OtherUser(const OtherUser&) = delete;
  OtherUser& operator=(const OtherUser&) = delete;

  bool ready() const { return why_not_.empty(); }
  const std::string& why_not() const { return why_not_; }
  // The copy of the program that nobody may run.
  const std::string& binary() const { return binary_; }
  // The command that runs the rest of a command line as nobody.
  static std::vector<std::string> launcher();
  // The same as shell words.
  static std::string shell_launcher();

 private:
  std::string dir_, binary_, why_not_;
};

}  // namespace testing_support
