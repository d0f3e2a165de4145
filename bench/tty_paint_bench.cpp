// tty_paint_bench: what one paint of the progress dialog costs the terminal
// display (recorded), and what composing the screen from it costs (done at
// most every 30 ms while the program is busy).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "platform/display/tty/tty_screen.h"
#include "platform/resource.h"

namespace {

using namespace w16;

const DialogTemplate& progress_template() {
  return *find_dialog(module_resources, "NBROBUILD");
}

struct Fixture {
  TtyScreen screen{100, 30, make_theme(16, true)};
  const DialogTemplate& tmpl = progress_template();
  WindowLayout layout = screen.layout(tmpl, nullptr);
  Fixture() { screen.windows_changed({{1, layout, false, nullptr}}); }

  // As USER paints a window: face and frame, then every control, then the
  // 3-D look's edge round the client area.
  void paint(long files) {
    screen.begin_paint(1);
    WindowPaint window{"", false, true, false, true, RGB(192, 192, 192)};
    screen.paint_window(1, window);
    std::string count = std::to_string(files);
    for (int i = 0; i < tmpl.control_count; ++i) {
      const ControlTemplate& c = tmpl.controls[i];
      ControlPaint control{};
      control.control = static_cast<HWND>(10 + i);
      control.kind = c.kind == ControlClass::Button ? ControlKind::PushButton
                                                    : ControlKind::StaticLeft;
      control.rect = layout.controls[i];
      control.text = c.id == 206 ? count : c.text;
      control.enabled = true;
      control.text_colour = RGB(0, 0, 0);
      control.back_colour = RGB(192, 192, 192);
      screen.paint_control(1, control);
    }
    screen.end_paint(1);
    RECT client = {
        0, 0,
        static_cast<std::int16_t>(layout.client.right - layout.client.left),
        static_cast<std::int16_t>(layout.client.bottom - layout.client.top)};
    screen.frame(1, client, RGB(255, 255, 255), RGB(128, 128, 128));
  }
};

void BM_RecordPaint(benchmark::State& state) {
  Fixture f;
  long files = 0;
  for (auto _ : state) {
    f.paint(files += 5);
    // Composed now and then, as a push every 30 ms would.
    if ((files & 0xFFF) == 0) benchmark::DoNotOptimize(&f.screen.screen());
  }
}
BENCHMARK(BM_RecordPaint);

void BM_PaintAndCompose(benchmark::State& state) {
  Fixture f;
  long files = 0;
  for (auto _ : state) {
    f.paint(files += 5);
    benchmark::DoNotOptimize(&f.screen.screen());
  }
}
BENCHMARK(BM_PaintAndCompose);

}  // namespace

BENCHMARK_MAIN();
