// walker.cpp: the depth-first walk. It moves through the tree by changing
// the current directory: into a subdirectory before walking it, back out
// with ".." afterwards.
//
// Per directory: the directory callback (code 1) with its full path; the
// file pass (the pattern, mask hidden + system: files only) handing each
// file to the file callback; the directory pass ("*.*", mask directory +
// hidden + system) walking each subdirectory and then making the directory
// callback (code 2) with the subdirectory's path from the parent.
// abort_requested is tested before every entry of both passes.
#include "run/walker.h"

#include <cstring>
#include <memory>
#include <new>

#include "run/run_state.h"

namespace {

constexpr int kPathBufferSize = 519;
constexpr int kFilePassMask = dos::FA_HIDDEN | dos::FA_SYSTEM;
constexpr int kDirPassMask = dos::FA_DIREC | dos::FA_HIDDEN | dos::FA_SYSTEM;

struct LevelResult {
  INT16 status;
  bool walked;  // false: the directory was passed over, no callback made
};

bool stop_requested() { return build_progress.abort_requested != 0; }

// Whether the full path of subdirectory `name` fits the query's limit, its
// parent's path being parent_length bytes long. Only a root's path ends in a
// backslash, so every other parent adds one.
bool child_path_fits(std::size_t parent_length, bool parent_is_root,
                     const char* name) {
  std::size_t length =
      parent_length + (parent_is_root ? 0 : 1) + std::strlen(name);
  return length + 1 <= static_cast<std::size_t>(kDosPathLimit);
}

LevelResult walk_level(DirectoryCallback on_dir, FileCallback on_entry,
                       const char* pattern) {
  // The level's two buffers live on the heap while the levels below run; a
  // level that cannot have them cannot walk its directory.
  std::unique_ptr<find_record> record(new (std::nothrow) find_record);
  std::unique_ptr<char[]> path(new (std::nothrow) char[kPathBufferSize]);
  if (!record || !path) return {0, false};

  // A path that does not fit the limit would hand the callbacks no valid
  // path; the parent tests this before it enters, so it is met only at the
  // directory where the walk starts.
  if (dos::getcwd(path.get(), kDosPathLimit) == nullptr) return {0, false};
  std::size_t own_length = std::strlen(path.get());
  bool own_root = own_length > 0 && path[own_length - 1] == '\\';

  INT16 status = on_dir(1, path.get());
  if (status != 0) return {status, true};

  INT16 result = 0;
  int found = dos::findfirst(pattern, record.get(), kFilePassMask);
  while (found == 0 && result == 0 && !stop_requested()) {
    if ((record->attrib & dos::FA_DIREC) == 0) result = on_entry(record.get());
    if (result == 0) found = dos::findnext(record.get());
  }
  if (result != 0) return {result, true};

  found = dos::findfirst("*.*", record.get(), kDirPassMask);
  while (found == 0 && result == 0 && !stop_requested()) {
    const char* name = record->name;
    // A subdirectory whose path is too long, or which cannot be entered, is
    // passed over with its subtree; we stay where we are, so there is no
    // ".." to take.
    if ((record->attrib & dos::FA_DIREC) != 0 && name[0] != '.' &&
        child_path_fits(own_length, own_root, name) && dos::chdir(name) == 0) {
      LevelResult sub = walk_level(on_dir, on_entry, pattern);
      // Back in the subdirectory: the walk below returned to where it began.
      bool have_path =
          sub.walked && dos::getcwd(path.get(), kDosPathLimit) != nullptr;
      dos::chdir("..");
      if (have_path) {
        status = on_dir(2, path.get());
        if (status != 0) return {status, true};
      }
      result = sub.status;
    }
    if (result == 0) found = dos::findnext(record.get());
  }
  return {result, true};
}

}  // namespace

INT16 walk_tree(DirectoryCallback on_dir, FileCallback on_entry,
                const char* pattern) {
  return walk_level(on_dir, on_entry, pattern).status;
}
