// dos_find_bench: walks a host tree through the DOS find services the way
// the program's walker does (a file pass with mask 0x06 and a directory
// pass with mask 0x16 per directory, changing into each subdirectory and
// back, querying the full path at every directory), for timing against
// find(1) by bench/dos_find.sh.
//
//   dos_find_bench TREE   one walk; prints files, directories, peak memory
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/dos.h"
#include "platform/dos/drives.h"

namespace {

struct Counts {
  std::uint64_t files = 0, dirs = 0, bytes = 0;
};

void walk(Counts* counts) {
  char path[263];
  find_record r;
  ++counts->dirs;
  if (dos::getcwd(path, sizeof path) == nullptr) return;
  for (int rc = dos::findfirst("*.*", &r, 0x06); rc == 0;
       rc = dos::findnext(&r)) {
    if (!(r.attrib & dos::FA_DIREC)) {
      ++counts->files;
      counts->bytes += r.size;
    }
  }
  for (int rc = dos::findfirst("*.*", &r, 0x16); rc == 0;
       rc = dos::findnext(&r)) {
    if ((r.attrib & dos::FA_DIREC) && r.name[0] != '.') {
      if (dos::chdir(r.name) != 0) continue;
      walk(counts);
      dos::getcwd(path, sizeof path);
      dos::chdir("..");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dos_find_bench TREE\n");
    return 2;
  }
  std::string error;
  if (!w16::map_drive('C', argv[1], &error)) {
    std::fprintf(stderr, "dos_find_bench: %s\n", error.c_str());
    return 2;
  }
  Counts counts;
  walk(&counts);
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  std::printf("files %llu dirs %llu bytes %llu peak_rss_kib %ld\n",
              (unsigned long long)counts.files, (unsigned long long)counts.dirs,
              (unsigned long long)counts.bytes, usage.ru_maxrss);
  return 0;
}
