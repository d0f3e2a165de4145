// other_user.cpp: a copy of the program for nobody.
#include "testing/other_user.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace testing_support {

namespace {

constexpr char kSetpriv[] = "/usr/bin/setpriv";

bool run(const std::string& command) {
  return std::system(command.c_str()) == 0;
}

std::string shell_word(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace

std::vector<std::string> OtherUser::launcher() {
  return {kSetpriv, "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
}

std::string OtherUser::shell_launcher() {
  std::string words;
  for (const std::string& w : launcher()) words += shell_word(w) + " ";
  return words;
}

OtherUser::OtherUser(const std::string& tree) {
  if (::access(kSetpriv, X_OK) != 0) {
    why_not_ = "setpriv is not installed (util-linux)";
    return;
  }
  if (!run(shell_launcher() + "true 2>/dev/null")) {
    why_not_ =
        "cannot change to the user nobody here (no root, or setpriv "
        "is refused)";
    return;
  }
  // Always under /tmp, whatever TMPDIR says: a directory every user may
  // reach.
  std::string tmpl = "/tmp/vururedu-other-user.XXXXXX";
  if (!::mkdtemp(tmpl.data())) {
    why_not_ = "cannot make a directory under /tmp";
    return;
  }
  dir_ = tmpl;
  binary_ = dir_ + "/vururedu";
  std::error_code ec;
  fs::copy_file(VURUREDU_BINARY, binary_, ec);
  // The window display's module goes with it: it is looked for beside the
  // program.
  const fs::path module =
      fs::path(VURUREDU_BINARY).parent_path() / "vururedu-window.so";
  if (!ec && fs::exists(module)) {
    fs::copy_file(module, dir_ + "/vururedu-window.so", ec);
    if (!ec) ::chmod((dir_ + "/vururedu-window.so").c_str(), 0755);
  }
  if (ec || ::chmod(dir_.c_str(), 0755) != 0 ||
      ::chmod(binary_.c_str(), 0755) != 0) {
    why_not_ = "cannot copy the program to " + dir_;
    return;
  }
  // The test's tree is opened for search; what lies above it is not ours
  // to change (the check below says when it is closed).
  struct stat st;
  if (::stat(tree.c_str(), &st) == 0) ::chmod(tree.c_str(), st.st_mode | 0055);
  if (!run(shell_launcher() + "test -x " + shell_word(binary_))) {
    why_not_ = "nobody cannot run " + binary_;
  } else if (!run(shell_launcher() + "test -x " + shell_word(tree))) {
    why_not_ = "nobody cannot reach the test's tree " + tree +
               " (TMPDIR below a directory closed to other users?)";
  }
}

OtherUser::~OtherUser() {
  if (dir_.empty()) return;
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

}  // namespace testing_support
