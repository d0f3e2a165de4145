// walk_bench.cpp: a whole build's walk and catalog writing over a generated
// tree (walk_bench_tree.py), against `find -printf` over the same tree in the
// same run. Archive listing is off; the finish pause and notice are left out.
//
//   walk_bench [TREE]             Google Benchmark: find, then the build
//   walk_bench --once TREE        one build (for /usr/bin/time -v, strace -c)
//   walk_bench --walk-only TREE   the walk alone, with callbacks that record
//                                 nothing (the baseline of strace -c)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/dos/drives.h"
#include "platform/dos/reset.h"
#include "platform/user/user.h"
#include "run/drive_loop.h"
#include "run/run_options.h"
#include "run/run_state.h"
#include "run/walker.h"

namespace {

std::string tree = "/tmp/vururedu-tree-300k";
std::string catalog_dir;

void set_up(const std::string& root) {
  static bool done = false;
  if (done) return;
  done = true;
  catalog_dir = "/tmp/walk_bench-catalog-" + std::to_string(getpid());
  std::filesystem::create_directories(catalog_dir);
  std::string error;
  w16::reset_user();
  w16::reset_drives();
  if (!w16::map_drive('C', root, &error) ||
      !w16::map_drive('Y', catalog_dir, &error)) {
    std::fprintf(stderr, "walk_bench: %s\n", error.c_str());
    std::exit(2);
  }
  build_options = BuildOptions{};
  build_options.drive_count = static_cast<std::uint16_t>(dos::setdisk(3));
  build_options.drive_flags[0] = 1;
  std::strcpy(build_options.catalog_path, "Y:\\NEBRO.DAT");
  std::strcpy(build_options.temp_catalog_path, "Y:\\XWTEMP.TMP");
}

void tear_down() {
  if (!catalog_dir.empty()) std::filesystem::remove_all(catalog_dir);
}

// One build without its dialogs: what the progress dialog's WM_BUILDSTART
// runs, with no window to show fields in.
void one_build() {
  build_progress = BuildProgress{};
  if (!begin_run()) {
    std::fprintf(stderr, "walk_bench: cannot open the temporary catalog\n");
    std::exit(2);
  }
  walk_drives();
  finish_run();
}

INT16 no_dir(INT16, const char*) { return 0; }
INT16 no_file(find_record*) { return 0; }

void walk_only() {
  dos::setdisk(3);
  dos::chdir("\\");
  walk_tree(no_dir, no_file, "*.*");
}

void BM_FindPrintf(benchmark::State& state) {
  std::string command =
      "find '" + tree + "' -xdev -printf '%s %p\\n' >/dev/null";
  if (std::system(command.c_str()) != 0) state.SkipWithError("find failed");
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("find failed");
  }
}

void BM_WalkAndCatalog(benchmark::State& state) {
  set_up(tree);
  one_build();  // warm the tree as find's first run did
  for (auto _ : state) one_build();
  state.counters["files"] = build_progress.files_total;
  state.counters["dirs"] = build_progress.dirs_total;
  state.counters["catalog_bytes"] = static_cast<double>(
      std::filesystem::file_size(catalog_dir + "/NEBRO.DAT"));
}

// find runs as a child process: only wall-clock time sees it.
BENCHMARK(BM_FindPrintf)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);
BENCHMARK(BM_WalkAndCatalog)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && (std::strcmp(argv[1], "--once") == 0 ||
                    std::strcmp(argv[1], "--walk-only") == 0)) {
    set_up(argv[2]);
    auto start = std::chrono::steady_clock::now();
    if (argv[1][2] == 'o') {
      one_build();
    } else {
      walk_only();
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
            .count();
    std::printf("%s: %.3f s, %u files, %u directories\n", argv[1], seconds,
                build_progress.files_total, build_progress.dirs_total);
    tear_down();
    return 0;
  }
  if (argc >= 2 && argv[1][0] != '-') {
    tree = argv[1];
    --argc;
    ++argv;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  tear_down();
  return 0;
}
