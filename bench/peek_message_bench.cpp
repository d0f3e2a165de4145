// PeekMessage with nothing pending, as the walk calls it once per file: the
// cost of an empty look at the queue, the input and the timers.
#include <benchmark/benchmark.h>

#include "platform/resource.h"
#include "platform/user/user.h"

namespace {

BOOL quiet_proc(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

// Sets up the program's two windows of a build (the drive dialog and the
// progress dialog, painted) and one pending timer, then peeks.
void BM_PeekMessageNothingPending(benchmark::State& state) {
  w16::reset_user();
  w16::register_module_resources(&module_resources);
  w16::set_display(nullptr);
  HWND drives = CreateDialog(1, "DIALOGDRIVES", 0, quiet_proc);
  HWND build = CreateDialog(1, "NBROBUILD", drives, quiet_proc);
  MSG msg;
  while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  SetTimer(build, 1, 60000, nullptr);
  std::string error;
  w16::set_input_script("wait 60000\nclick 2\n", &error);
  PeekMessage(&msg, 0, 0, 0, PM_REMOVE);  // starts the wait
  for (auto _ : state) {
    benchmark::DoNotOptimize(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
  }
  w16::reset_user();
}
BENCHMARK(BM_PeekMessageNothingPending);

}  // namespace

BENCHMARK_MAIN();
