// paint_log.h: what a display keeps of the paint calls made on one window
// since its picture was last drawn. A busy program repaints a window far
// more often than a screen can show it, so displays log a paint and work
// out its cells or pixels only when they compose the screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/user/display.h"

namespace w16 {

// One logged call, in the display's own coordinates.
struct PaintOp {
  enum class Kind : std::uint8_t { Window, Control, Fill, Text, Frame } kind;
  WindowPaint window;     // Window
  ControlPaint control;   // Control
  RECT rect{};            // Fill, Frame; Text: its position in left/top
  std::string text;       // Text
  COLORREF a = 0, b = 0;  // Fill colour; Text fg, bg; Frame light, dark
  bool edge = false;      // Frame: the client area's own edge
};

class PaintLog {
 public:
  // Past this many logged calls a display draws the log at once, so a
  // window drawn on again and again without a paint keeps a bounded log.
  static constexpr std::size_t kMostOps = 1024;

  // A paint began: the picture starts afresh, earlier calls are moot.
  void restart() {
    cleared_ = true;
    count_ = 0;
  }
  bool full() const { return count_ >= kMostOps; }

  void window(const WindowPaint& paint) {
    add(PaintOp::Kind::Window).window = paint;
  }
  void control(const ControlPaint& paint) {
    add(PaintOp::Kind::Control).control = paint;
  }
  void fill(const RECT& rect, COLORREF colour) {
    PaintOp& op = add(PaintOp::Kind::Fill);
    op.rect = rect;
    op.a = colour;
  }
  void text(int x, int y, const std::string& text, COLORREF fg, COLORREF bg) {
    PaintOp& op = add(PaintOp::Kind::Text);
    op.rect = {std::int16_t(x), std::int16_t(y), std::int16_t(x),
               std::int16_t(y)};
    op.text = text;
    op.a = fg;
    op.b = bg;
  }
  void frame(const RECT& rect, COLORREF light, COLORREF dark,
             bool edge = false) {
    PaintOp& op = add(PaintOp::Kind::Frame);
    op.rect = rect;
    op.a = light;
    op.b = dark;
    op.edge = edge;
  }

  // Draws the log: clear() first when a paint began since it was last
  // drawn, then draw(op) for every call in order; the log is empty after.
  template <typename Clear, typename Draw>
  void replay(Clear clear, Draw draw) {
    if (cleared_) {
      clear();
      cleared_ = false;
    }
    for (std::size_t i = 0; i < count_; ++i) draw(ops_[i]);
    count_ = 0;
  }

 private:
  // A slot for the next call; slots beyond count_ are kept for reuse.
  PaintOp& add(PaintOp::Kind kind) {
    if (count_ == ops_.size()) ops_.emplace_back();
    PaintOp& op = ops_[count_++];
    op.kind = kind;
    return op;
  }

  bool cleared_ = false;
  std::vector<PaintOp> ops_;
  std::size_t count_ = 0;
};

}  // namespace w16
