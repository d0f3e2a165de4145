// drawing_display.cpp: the shown windows, their paint logs and the pushes.
#include "platform/display/common/drawing_display.h"

#include <algorithm>

namespace w16 {

// Looks the handle up without inserting, so an unknown window gives nullptr. A window missing from
// the latest windows_changed list is still found here: its record stays until window_destroyed.
DrawingDisplay::Shown* DrawingDisplay::find(HWND window) {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : it->second.get();
}

RECT DrawingDisplay::icon_rect(HWND window) {
  Shown* shown = find(window);
  if (!shown || !shown->iconic) return RECT{0, 0, 0, 0};
  return icon_slot_rect(shown->icon_slot);
}

void DrawingDisplay::windows_changed(
    const std::vector<TopLevel>& bottom_to_top) {
  // Only the stacking order is rebuilt. Records in windows_ are reused, so a window keeps its
  // picture, caption and log from one change to the next.
  order_.clear();
  int slot = 0;
  for (const TopLevel& top : bottom_to_top) {
    std::unique_ptr<Shown>& kept = windows_[top.window];
    if (!kept) kept = make_shown();
    Shown& shown = *kept;
    shown.handle = top.window;
    shown.layout = top.layout;
    shown.iconic = top.iconic;
    if (top.icon) shown.icon = top.icon;
    // Slots count iconic windows alone: for A, B (iconic), C, D (iconic) from the bottom, B gets
    // slot 0 and D slot 1.
    if (top.iconic) shown.icon_slot = slot++;
    // Called last, so that the backend sees the new layout, iconic state, icon and slot.
    placed(shown, top);
    order_.push_back(top.window);
  }
  dirty_ = true;
}

void DrawingDisplay::window_destroyed(HWND window) {
  // The press goes with its window; otherwise a later release could still report a click on it.
  if (press_.window == window) press_ = Press{};
  windows_.erase(window);
  order_.erase(std::remove(order_.begin(), order_.end(), window), order_.end());
  dirty_ = true;
}

namespace {

std::int16_t s16(int v) { return static_cast<std::int16_t>(v); }

// Right and bottom edges are outside: a rectangle from 10 to 20 holds x = 19 but not 20, so
// adjoining rectangles never share a point.
bool contains(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace

RECT DrawingDisplay::press_target(const WindowLayout& layout,
                                  const RECT& control) const {
  // Client to screen coordinates: a client area at left 100 with a control at left 20 gives 120.
  return {s16(layout.client.left + control.left),
          s16(layout.client.top + control.top),
          s16(layout.client.left + control.right),
          s16(layout.client.top + control.bottom)};
}

bool DrawingDisplay::mouse_down(POINT at) {
  press_ = Press{};
  // Walks from the top of the stack down, so a covered window gets the press only where nothing
  // above it contains the point.
  for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
    Shown* shown = find(*it);
    if (!shown) continue;
    // An iconic window is hit only through its slot; its layout is not consulted.
    if (shown->iconic) {
      RECT slot = icon_rect(*it);
      if (!contains(slot, at)) continue;
      press_ = Press{true, true, *it, slot};
      return false;
    }
    const WindowLayout& l = shown->layout;
    if (!contains(l.window, at)) continue;
    // Tested before the controls. It holds the press but returns false, since true is kept for
    // controls.
    if (contains(l.minimize_box, at)) {
      press_ = Press{true, true, *it, l.minimize_box};
      return false;
    }
    for (const RECT& c : l.controls) {
      RECT target = press_target(l, c);
      if (contains(target, at)) {
        press_ = Press{true, true, *it, target};
        press_changed();
        return true;
      }
    }
    return false;  // the topmost window under the pointer takes the press
  }
  return false;
}

void DrawingDisplay::mouse_move(POINT at) {
  if (!press_.held) return;
  bool inside = contains(press_.target, at);
  // Only crossing the target's edge has the button drawn again, not every movement.
  if (inside == press_.inside) return;
  press_.inside = inside;
  press_changed();
}

bool DrawingDisplay::mouse_up(POINT at, POINT* click) {
  if (!press_.held) return false;
  // Worked out before cancel_press, which wipes the target. The release position decides, even if
  // no mouse_move reported it.
  bool inside = contains(press_.target, at);
  cancel_press();
  if (!inside) return false;
  *click = at;
  return true;
}

void DrawingDisplay::cancel_press() {
  if (press_.held) {
    // Cleared before press_changed but with the target intact, so the backend can draw the button
    // released; the full reset follows.
    press_.held = false;
    press_changed();
  }
  press_ = Press{};
}

void DrawingDisplay::focus_changed(HWND focus) {
  focus_ = focus;
  dirty_ = true;
}

PaintLog& DrawingDisplay::log_of(Shown& shown) {
  // Drawing the full log onto the picture first keeps the logged calls in order.
  if (shown.log.full()) rasterise(shown);
  dirty_ = true;
  return shown.log;
}

void DrawingDisplay::begin_paint(HWND window) {
  Shown* shown = find(window);
  if (!shown) return;
  shown->log.restart();
  dirty_ = true;
}

void DrawingDisplay::paint_window(HWND window, const WindowPaint& paint) {
  Shown* shown = find(window);
  if (!shown) return;
  if (paint.has_caption) shown->caption = paint.caption;
  log_of(*shown).window(paint);
}

void DrawingDisplay::paint_control(HWND window, const ControlPaint& paint) {
  Shown* shown = find(window);
  if (!shown) return;
  log_of(*shown).control(paint);
}

void DrawingDisplay::end_paint(HWND window) {
  dirty_ = true;
  // If the throttle refuses, dirty_ stays set and a later present can still push.
  present(false);
}

void DrawingDisplay::paint_icon(HWND window, const IconResource* icon) {
  Shown* shown = find(window);
  if (!shown) return;
  if (icon) shown->icon = icon;
  dirty_ = true;
}

void DrawingDisplay::fill(HWND window, const RECT& rect, COLORREF colour) {
  Shown* shown = find(window);
  if (!shown) return;
  log_of(*shown).fill(rect, colour);
}

void DrawingDisplay::text(HWND window, int x, int y, const std::string& text,
                          COLORREF fg, COLORREF bg) {
  Shown* shown = find(window);
  if (!shown) return;
  log_of(*shown).text(x, y, text, fg, bg);
}

void DrawingDisplay::frame(HWND window, const RECT& rect, COLORREF light,
                           COLORREF dark) {
  Shown* shown = find(window);
  if (!shown) return;
  // Preset because the default frame_kept leaves it unwritten.
  bool edge = false;
  // Asked before log_of, so a dropped frame neither marks the screen changed nor forces a full log
  // to be drawn.
  if (!frame_kept(*shown, rect, &edge)) return;
  log_of(*shown).frame(rect, light, dark, edge);
}

void DrawingDisplay::rasterise(Shown& shown) {
  shown.log.replay([&] { clear(shown); },
                   [&](const PaintOp& op) { draw(shown, op); });
}

void DrawingDisplay::compose() {
  compose_desktop();
  for (HWND window : order_) {
    Shown* shown = find(window);
    if (!shown) continue;
    // Iconic windows are replayed too, which keeps their pictures current although only the icon
    // is composed.
    rasterise(*shown);
    if (shown->iconic)
      compose_icon(*shown, icon_slot_rect(shown->icon_slot));
    else
      compose_window(*shown);
  }
  dirty_ = false;
}

void DrawingDisplay::compose_if_dirty() {
  if (dirty_) compose();
}

void DrawingDisplay::present(bool idle) {
  // The throttle is consulted only when something changed.
  if (dirty_ && throttle_.due(idle)) push_now();
}

void DrawingDisplay::push_now() {
  push();
  throttle_.pushed();
}

}  // namespace w16
