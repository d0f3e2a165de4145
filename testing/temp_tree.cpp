// temp_tree.cpp: the temporary tree.
#include "testing/temp_tree.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace testing_support {
namespace {

void remove_tree(const std::string& root) {
  std::error_code ec;
  // A directory a test made unreadable or unsearchable must still go.
  fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
  for (auto it = fs::recursive_directory_iterator(root, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_directory(ec) && !it->is_symlink(ec)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add,
                      ec);
    }
  }
  fs::remove_all(root, ec);
}

// The trees of this process still alive. A process that ends by exit()
// with a tree in hand, as the child of a death test does, runs no
// destructor; the exit handler removes such trees. A child made by fork
// alone shares its parent's trees and leaves them to the parent.
struct LiveTrees {
  std::mutex lock;
  std::set<std::string> roots;
  pid_t owner = 0;
};

LiveTrees& live_trees() {
  static LiveTrees* trees = [] {
    auto* made = new LiveTrees;
    made->owner = ::getpid();
    std::atexit([] {
      LiveTrees& t = live_trees();
      if (t.owner != ::getpid()) return;
      std::lock_guard<std::mutex> hold(t.lock);
      // A test may have left its descriptors short; removing a tree
      // takes one a level.
      struct rlimit limit;
      if (!t.roots.empty() && ::getrlimit(RLIMIT_NOFILE, &limit) == 0 &&
          limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
      }
      for (const std::string& root : t.roots) remove_tree(root);
      t.roots.clear();
    });
    return made;
  }();
  return *trees;
}

}  // namespace

TempTree::TempTree() {
  const char* tmp = std::getenv("TMPDIR");
  std::string tmpl =
      std::string(tmp && *tmp ? tmp : "/tmp") + "/vururedu-test.XXXXXX";
  if (const char* made = ::mkdtemp(tmpl.data())) root_ = made;
  if (root_.empty()) return;
  LiveTrees& live = live_trees();
  std::lock_guard<std::mutex> hold(live.lock);
  live.roots.insert(root_);
}

TempTree::~TempTree() {
  if (root_.empty()) return;
  {
    LiveTrees& live = live_trees();
    std::lock_guard<std::mutex> hold(live.lock);
    live.roots.erase(root_);
  }
  remove_tree(root_);
}

std::string TempTree::operator/(const std::string& relative) const {
  return root_ + "/" + relative;
}

void TempTree::dir(const std::string& rel) const {
  std::string p = root_;
  std::stringstream parts(rel);
  for (std::string part; std::getline(parts, part, '/');) {
    if (part.empty()) continue;
    p += "/" + part;
    ::mkdir(p.c_str(), 0755);
  }
}

void TempTree::write(const std::string& rel, const std::string& content) const {
  std::size_t slash = rel.rfind('/');
  if (slash != std::string::npos) dir(rel.substr(0, slash));
  std::ofstream(*this / rel, std::ios::binary | std::ios::trunc) << content;
}

void TempTree::write(const std::string& rel, std::streambuf* content) const {
  std::ostringstream all;
  all << content;
  write(rel, all.str());
}

std::string TempTree::read(const std::string& rel) const {
  std::ifstream in(*this / rel, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

void TempTree::age(const std::string& rel) const {
  struct timespec t[2];
  clock_gettime(CLOCK_REALTIME, &t[0]);
  t[0].tv_sec -= 3600;
  t[1] = t[0];
  ::utimensat(AT_FDCWD, (rel.empty() ? root_ : *this / rel).c_str(), t, 0);
}

}  // namespace testing_support
