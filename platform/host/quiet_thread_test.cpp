// Tests of run_parts: every part runs once, on however many threads.
#include "platform/host/quiet_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace w16 {
namespace {

TEST(RunPartsTest, EachPartRunsOnceWhateverTheThreads) {
  for (std::size_t parts : {0u, 1u, 7u, 5000u}) {
    for (unsigned threads : {1u, 3u, 64u}) {
      std::vector<std::atomic<int>> runs(parts);
      run_parts(parts, threads, [&](std::size_t k) { ++runs[k]; });
      for (std::size_t k = 0; k < parts; ++k) {
        ASSERT_EQ(runs[k].load(), 1)
            << parts << " parts, " << threads << " threads, part " << k;
      }
    }
  }
}

}  // namespace
}  // namespace w16
