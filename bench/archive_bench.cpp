// archive_bench.cpp: listing the members of many ZIP archives through the
// program's reader and the DOS services, against Python's zipfile listing
// the same archives, in one Google Benchmark run.
//
//   archive_bench DIR [benchmark options]  DIR holds the archives (*.ZIP)
//   archive_bench --count FILE...          member count of each host file,
//                                          "-1" when it is passed over
//   archive_bench --records FILE           the member records of one file,
//                                          one a line in hexadecimal
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "catalog/archive_kinds.h"
#include "catalog/archive_source.h"
#include "catalog/name_record.h"
#include "catalog/zip_scan.h"
#include "platform/dos.h"
#include "platform/dos/drives.h"
#include "platform/dos/reset.h"

namespace {

std::string archive_dir;
std::vector<find_record> archives;

void set_up() {
  static bool done = false;
  if (done) return;
  done = true;
  std::string error;
  w16::reset_drives();
  if (!w16::map_drive('C', archive_dir, &error)) {
    std::fprintf(stderr, "archive_bench: %s\n", error.c_str());
    std::exit(2);
  }
  dos::setdisk(3);
  dos::chdir("C:\\");
  find_record entry;
  for (int r = dos::findfirst("*.ZIP", &entry, 0); r == 0;
       r = dos::findnext(&entry)) {
    archives.push_back(entry);
  }
  if (archives.empty()) {
    std::fprintf(stderr, "archive_bench: no *.ZIP in %s\n",
                 archive_dir.c_str());
    std::exit(2);
  }
}

// The reader as the ZIP step calls it: open, tail, central directory, one
// record per member; the block writing is left out.
void BM_ReadZipMembers(benchmark::State& state) {
  set_up();
  std::uint64_t members = 0;
  for (auto _ : state) {
    for (const find_record& a : archives) {
      const MemberListing listing =
          read_archive_members(archive_kinds[ZIP_ARCHIVES], a.name, 0);
      if (!listing.listed) {
        state.SkipWithError("an archive was passed over");
        return;
      }
      members += listing.members;
    }
  }
  state.counters["archives"] = static_cast<double>(archives.size());
  state.counters["members/s"] = benchmark::Counter(static_cast<double>(members),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadZipMembers)->Unit(benchmark::kMillisecond);

// Python's zipfile over the same files (namelist of each), timed inside the
// Python process, so its start-up is not counted against it.
void BM_PythonZipfile(benchmark::State& state) {
  set_up();
  const std::string command =
      "python3 -c 'import sys,time,zipfile,glob\n"
      "files=sorted(glob.glob(sys.argv[1]+\"/*.[zZ][iI][pP]\"))\n"
      "t=time.perf_counter();n=0\n"
      "for f in files:\n"
      "  with zipfile.ZipFile(f) as z: n+=len(z.namelist())\n"
      "print(time.perf_counter()-t,n)' '" +
      archive_dir + "'";
  std::uint64_t members = 0;
  for (auto _ : state) {
    FILE* p = popen(command.c_str(), "r");
    double seconds = 0;
    unsigned long long n = 0;
    if (p == nullptr || std::fscanf(p, "%lf %llu", &seconds, &n) != 2) {
      if (p) pclose(p);
      state.SkipWithError("python3 failed");
      return;
    }
    pclose(p);
    state.SetIterationTime(seconds);
    members += n;
  }
  state.counters["members/s"] = benchmark::Counter(static_cast<double>(members),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PythonZipfile)->UseManualTime()->Unit(benchmark::kMillisecond);

// A host file as the reader's byte source, for counting members of
// archives anywhere on this machine.
class HostFile : public ArchiveSource {
 public:
  explicit HostFile(const char* path) : in_(path, std::ios::binary) {
    in_.seekg(0, std::ios::end);
    length_ = in_ ? static_cast<std::uint64_t>(in_.tellg()) : 0;
  }
  std::uint32_t read_at(std::uint64_t pos, std::uint8_t* buffer,
                        std::uint32_t count) override {
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(pos));
    in_.read(reinterpret_cast<char*>(buffer), count);
    return static_cast<std::uint32_t>(in_.gcount());
  }
  std::uint64_t length() override { return length_; }

 private:
  std::ifstream in_;
  std::uint64_t length_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "--count") {
    for (int i = 2; i < argc; ++i) {
      HostFile file(argv[i]);
      const bool listed = scan_zip_members(file);
      std::printf("%lld %s\n",
                  listed ? static_cast<long long>(zip_member_count) : -1LL,
                  argv[i]);
    }
    return 0;
  }
  if (argc == 3 && std::string(argv[1]) == "--records") {
    HostFile file(argv[2]);
    if (!scan_zip_members(file)) return 1;
    for (std::uint32_t i = 0; i < zip_member_count; ++i) {
      for (int k = 0; k < 12; ++k) {
        std::printf("%02x",
                    static_cast<unsigned char>(member_names.data()[i].text[k]));
      }
      std::printf("\n");
    }
    return 0;
  }
  if (argc < 2 || argv[1][0] == '-') {
    std::fprintf(stderr,
                 "usage: archive_bench DIR [benchmark options]\n"
                 "       archive_bench --count FILE...\n");
    return 2;
  }
  archive_dir = argv[1];
  argv[1] = argv[0];
  --argc;
  ++argv;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
