// floor_walk: the least a walk of a host tree can do here, as a floor to
// measure the program and find(1) against: depth first, one open of each
// directory relative to its parent, getdents64 and one fstatat per entry,
// nothing else (no names kept, nothing written). Stays on one file system.
// With --dirs, an entry whose directory record gives its kind is stat-ed
// only when it is a subdirectory (the program's own rule).
//
//   floor_walk [--dirs] DIR   prints the count of files and directories
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

struct Counts {
  std::uint64_t files = 0, dirs = 0;
};

bool dirs_only = false;

void walk(int fd, dev_t dev, Counts* counts) {
  ++counts->dirs;
  alignas(8) char buffer[32 * 1024];
  for (;;) {
    long got = getdents64(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    for (long at = 0; at < got;) {
      auto* d = reinterpret_cast<struct dirent64*>(buffer + at);
      at += d->d_reclen;
      const char* name = d->d_name;
      if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
        continue;
      if (dirs_only && d->d_type != DT_DIR && d->d_type != DT_UNKNOWN) {
        ++counts->files;
        continue;
      }
      struct stat st;
      if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (S_ISDIR(st.st_mode)) {
        if (st.st_dev != dev) continue;
        int sub = openat(fd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (sub < 0) continue;
        walk(sub, dev, counts);
        close(sub);
      } else {
        ++counts->files;
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--dirs") == 0) {
    dirs_only = true;
    --argc;
    ++argv;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: floor_walk [--dirs] DIR\n");
    return 2;
  }
  int fd = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) {
    std::perror(argv[1]);
    return 2;
  }
  Counts counts;
  walk(fd, st.st_dev, &counts);
  std::printf("%llu files, %llu directories\n",
              static_cast<unsigned long long>(counts.files),
              static_cast<unsigned long long>(counts.dirs));
  return 0;
}
