// tty_screen.cpp: windows kept as canvases and composed into the screen.
#include "platform/display/tty/tty_screen.h"

#include <algorithm>

namespace w16 {

namespace {

std::int16_t s16(int v) { return static_cast<std::int16_t>(v); }

// Box lines as the directions they run from the cell's middle, so that two
// frames that share a row or a column join ("├", "┼") rather than cut
// each other.
enum : unsigned { kUp = 1, kDown = 2, kLeft = 4, kRight = 8 };

unsigned line_bits(char32_t glyph) {
  switch (glyph) {
    case U'─':
    case U'-':
      return kLeft | kRight;
    case U'│':
    case U'|':
      return kUp | kDown;
    case U'┌':
      return kDown | kRight;
    case U'┐':
      return kDown | kLeft;
    case U'└':
      return kUp | kRight;
    case U'┘':
      return kUp | kLeft;
    case U'├':
      return kUp | kDown | kRight;
    case U'┤':
      return kUp | kDown | kLeft;
    case U'┬':
      return kDown | kLeft | kRight;
    case U'┴':
      return kUp | kLeft | kRight;
    case U'┼':
    case U'+':
      return kUp | kDown | kLeft | kRight;
    default:
      return 0;
  }
}

char32_t line_glyph(unsigned bits, bool unicode) {
  if (!unicode) {
    return bits == (kLeft | kRight) ? U'-'
           : bits == (kUp | kDown)  ? U'|'
                                    : U'+';
  }
  static constexpr char32_t kGlyphs[16] = {U' ', U'│', U'│', U'│', U'─', U'┘',
                                           U'┐', U'┤', U'─', U'└', U'┌', U'├',
                                           U'─', U'┴', U'┬', U'┼'};
  return kGlyphs[bits & 15];
}

}  // namespace

TtyScreen::TtyScreen(int width, int height, TtyTheme theme)
    : width_(std::max(1, width)), height_(std::max(1, height)), theme_(theme) {
  screen_.resize(width_, height_);
}

void TtyScreen::resize(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  screen_.resize(width_, height_);
  dirty_ = true;
}

TtyScreen::Shown* TtyScreen::find(HWND window) {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : &it->second;
}

bool TtyScreen::client_origin(const Shown& shown, POINT* origin) const {
  origin->x = s16(shown.layout.client.left - shown.layout.window.left);
  origin->y = s16(shown.layout.client.top - shown.layout.window.top);
  return true;
}

WindowLayout TtyScreen::layout(const DialogTemplate& tmpl,
                               const RECT* owner_client) {
  return tty_layout(tmpl, owner_client, width_, height_);
}

RECT TtyScreen::map_dialog_rect(const DialogTemplate& tmpl,
                                const RECT& dialog_units) {
  return dialog_units_to_cells(dialog_units);
}

RECT TtyScreen::icon_rect(HWND window) {
  Shown* shown = find(window);
  if (!shown || !shown->iconic) return RECT{0, 0, 0, 0};
  int left = 1 + shown->icon_slot * kIconSlot;
  int top = height_ - 1 - kIconHeight;
  return RECT{s16(left), s16(std::max(0, top)), s16(left + kIconSlot - 1),
              s16(height_)};
}

bool TtyScreen::minimize_target(POINT* at) const {
  for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
    auto found = windows_.find(*it);
    if (found == windows_.end() || found->second.iconic) continue;
    const RECT& box = found->second.layout.minimize_box;
    if (box.right <= box.left) continue;
    *at = POINT{box.left, box.top};
    return true;
  }
  return false;
}

void TtyScreen::windows_changed(const std::vector<TopLevel>& bottom_to_top) {
  order_.clear();
  int slot = 0;
  for (const TopLevel& top : bottom_to_top) {
    Shown& shown = windows_[top.window];
    int width = top.layout.window.right - top.layout.window.left;
    int height = top.layout.window.bottom - top.layout.window.top;
    if (shown.canvas.width() != width || shown.canvas.height() != height) {
      shown.canvas.resize(width, height);
      shown.owned.assign(
          static_cast<std::size_t>(std::max(0, width)) * std::max(0, height),
          false);
    }
    shown.layout = top.layout;
    shown.iconic = top.iconic;
    if (top.icon) shown.icon = top.icon;
    if (top.iconic) shown.icon_slot = slot++;
    order_.push_back(top.window);
  }
  dirty_ = true;
}

void TtyScreen::window_destroyed(HWND window) {
  windows_.erase(window);
  order_.erase(std::remove(order_.begin(), order_.end(), window), order_.end());
  dirty_ = true;
}

void TtyScreen::focus_changed(HWND focus) { dirty_ = true; }

PaintLog& TtyScreen::log_of(Shown& shown) {
  if (shown.log.full()) rasterise(shown);
  dirty_ = true;
  return shown.log;
}

void TtyScreen::begin_paint(HWND window) {
  Shown* shown = find(window);
  if (!shown) return;
  shown->log.restart();
  dirty_ = true;
}

void TtyScreen::paint_window(HWND window, const WindowPaint& paint) {
  Shown* shown = find(window);
  if (!shown) return;
  if (paint.has_caption) shown->caption = paint.caption;
  log_of(*shown).window(paint);
}

void TtyScreen::paint_control(HWND window, const ControlPaint& paint) {
  Shown* shown = find(window);
  if (!shown) return;
  log_of(*shown).control(paint);
}

void TtyScreen::end_paint(HWND window) { dirty_ = true; }

void TtyScreen::paint_icon(HWND window, const IconResource* icon) {
  Shown* shown = find(window);
  if (!shown) return;
  if (icon) shown->icon = icon;
  dirty_ = true;
}

void TtyScreen::fill(HWND window, const RECT& rect, COLORREF colour) {
  Shown* shown = find(window);
  if (!shown) return;
  log_of(*shown).fill(rect, colour);
}

void TtyScreen::text(HWND window, int x, int y, const std::string& text,
                     COLORREF fg, COLORREF bg) {
  Shown* shown = find(window);
  if (!shown) return;
  log_of(*shown).text(x, y, text, fg, bg);
}

void TtyScreen::frame(HWND window, const RECT& rect, COLORREF light,
                      COLORREF dark) {
  Shown* shown = find(window);
  if (!shown) return;
  // A frame of one row would have to cover the very text it frames: on a
  // grid of cells the controls' own edges show as they were painted.
  if (rect.bottom - rect.top < 2 || rect.right - rect.left < 2) return;
  const RECT& client = shown->layout.client;
  const bool edge = rect.left == 0 && rect.top == 0 &&
                    rect.right == client.right - client.left &&
                    rect.bottom == client.bottom - client.top;
  // Without room for them, frames round the controls are left out whole:
  // parts of them would only clutter the texts.
  if (!edge && !shown->layout.control_frames) return;
  // Nor does one on the edge of a control of several rows (a wrapping
  // text): half a frame, its sides cut by the text, would only clutter it.
  for (const RECT& c : shown->layout.controls)
    if (rect.left >= c.left && rect.top >= c.top && rect.right <= c.right &&
        rect.bottom <= c.bottom)
      return;
  log_of(*shown).frame(rect, light, dark, edge);
}

void TtyScreen::rasterise(Shown& shown) {
  Canvas& canvas = shown.canvas;
  shown.log.replay(
      [&] {
        CellStyle face;
        face.bg = theme_.colour ? theme_.face : 0;
        face.fg = theme_.colour ? theme_.text : 7;
        canvas.reset_clip();
        canvas.fill({0, 0, s16(canvas.width()), s16(canvas.height())}, U' ',
                    face);
        std::fill(shown.owned.begin(), shown.owned.end(), false);
      },
      [&](const Op& op) { draw_op(shown, op); });
}

void TtyScreen::draw_op(Shown& shown, const Op& op) {
  Canvas& canvas = shown.canvas;
  POINT origin;
  client_origin(shown, &origin);
  // Everything but the frame and caption draws inside the client area.
  RECT client = {origin.x, origin.y,
                 s16(shown.layout.client.right - shown.layout.window.left),
                 s16(shown.layout.client.bottom - shown.layout.window.top)};
  client.right = s16(std::min<int>(client.right, canvas.width()));
  client.bottom = s16(std::min<int>(client.bottom, canvas.height()));
  auto owned = [&](int x, int y) -> std::vector<bool>::reference {
    return shown.owned[y * canvas.width() + x];
  };
  switch (op.kind) {
    case Op::Kind::Window:
      canvas.reset_clip();
      draw_window(canvas, shown.layout, op.window, theme_);
      break;
    case Op::Kind::Control: {
      canvas.set_clip(client);
      RECT drawn = draw_control(canvas, origin, op.control, theme_);
      canvas.reset_clip();
      // A control owns the rows of its cells that show any of its text, so
      // that no frame line runs between its words or along its text.
      int x0 = std::max<int>(drawn.left, client.left);
      int x1 = std::min<int>(drawn.right, client.right);
      for (int y = std::max<int>(drawn.top, client.top);
           y < std::min<int>(drawn.bottom, client.bottom); ++y) {
        bool text = false;
        for (int x = x0; x < x1 && !text; ++x)
          text = canvas.at(x, y).glyph != U' ';
        for (int x = x0; x < x1; ++x) owned(x, y) = text;
      }
      break;
    }
    case Op::Kind::Fill: {
      // A cell cannot hold a background behind its letter the way pixels
      // can: a fill colours the cells of controls but keeps their text.
      std::uint8_t bg = theme_.colour ? palette_index(op.a) : 0;
      for (int y = std::max<int>(client.top, origin.y + op.rect.top);
           y < std::min<int>(client.bottom, origin.y + op.rect.bottom); ++y)
        for (int x = std::max<int>(client.left, origin.x + op.rect.left);
             x < std::min<int>(client.right, origin.x + op.rect.right); ++x) {
          Cell& cell = canvas.at(x, y);
          cell.style.bg = bg;
          if (!owned(x, y)) cell.glyph = U' ';
        }
      break;
    }
    case Op::Kind::Text: {
      CellStyle style;
      style.fg = theme_.colour ? palette_index(op.a) : 7;
      style.bg = theme_.colour ? palette_index(op.b) : 0;
      canvas.set_clip(client);
      canvas.text(origin.x + op.rect.left, origin.y + op.rect.top, op.text,
                  style);
      canvas.reset_clip();
      break;
    }
    case Op::Kind::Frame: {
      // Single lines, top and left in the light colour, bottom and right in
      // the dark. A frame line never covers a letter: the client area's edge
      // keeps to blank cells; a control's frame is drawn whole or not at
      // all, on blank cells or other frames' lines (which it joins), and
      // inside the client area's edge.
      int left = origin.x + op.rect.left, top = origin.y + op.rect.top;
      int right = origin.x + op.rect.right - 1;
      int bottom = origin.y + op.rect.bottom - 1;
      std::uint8_t light = theme_.colour ? palette_index(op.a) : 7;
      std::uint8_t dark = theme_.colour ? palette_index(op.b) : 7;
      struct Line {
        int x, y;
        unsigned bits;
        std::uint8_t fg;
      };
      std::vector<Line> lines;
      for (int x = left + 1; x < right; ++x) {
        lines.push_back({x, top, kLeft | kRight, light});
        lines.push_back({x, bottom, kLeft | kRight, dark});
      }
      for (int y = top + 1; y < bottom; ++y) {
        lines.push_back({left, y, kUp | kDown, light});
        lines.push_back({right, y, kUp | kDown, dark});
      }
      lines.push_back({left, top, kDown | kRight, light});
      lines.push_back({right, top, kDown | kLeft, light});
      lines.push_back({left, bottom, kUp | kRight, light});
      lines.push_back({right, bottom, kUp | kLeft, dark});
      auto free_for = [&](const Line& l) {
        int inset = op.edge ? 0 : 1;
        if (l.x < client.left + inset || l.x >= client.right - inset ||
            l.y < client.top + inset || l.y >= client.bottom - inset)
          return false;
        const Cell& cell = canvas.at(l.x, l.y);
        if (owned(l.x, l.y)) return false;
        return cell.glyph == U' ' || (!op.edge && line_bits(cell.glyph) != 0);
      };
      if (!op.edge) {
        for (const Line& l : lines)
          if (!free_for(l)) return;
      }
      for (const Line& l : lines) {
        if (!free_for(l)) continue;
        Cell& cell = canvas.at(l.x, l.y);
        cell.glyph = line_glyph(line_bits(cell.glyph) | l.bits, theme_.unicode);
        if (theme_.colour) cell.style.fg = l.fg;
      }
      break;
    }
  }
}

void TtyScreen::compose() {
  CellStyle desk;
  desk.bg = theme_.colour ? theme_.desktop : 0;
  desk.fg = 7;
  screen_.reset_clip();
  screen_.fill({0, 0, s16(width_), s16(height_)}, U' ', desk);
  for (HWND window : order_) {
    Shown* shown = find(window);
    if (!shown) continue;
    rasterise(*shown);
    if (shown->iconic) {
      RECT slot = icon_rect(window);
      int picture_left = slot.left + (kIconSlot - 1 - kIconWidth) / 2;
      if (shown->icon)
        draw_icon(screen_, picture_left, slot.top, kIconWidth, kIconHeight,
                  *shown->icon, theme_);
      std::u32string caption = utf8_to_u32(shown->caption);
      if (caption.size() > static_cast<std::size_t>(kIconSlot - 1))
        caption.resize(kIconSlot - 1);
      int at =
          slot.left + (kIconSlot - 1 - static_cast<int>(caption.size())) / 2;
      CellStyle label = desk;
      label.fg = theme_.colour ? 15 : 7;
      screen_.text(at, slot.top + kIconHeight, caption, label);
      continue;
    }
    const Canvas& canvas = shown->canvas;
    int left = shown->layout.window.left, top = shown->layout.window.top;
    for (int y = 0; y < canvas.height(); ++y) {
      int sy = top + y;
      if (sy < 0 || sy >= height_) continue;
      for (int x = 0; x < canvas.width(); ++x) {
        int sx = left + x;
        if (sx < 0 || sx >= width_) continue;
        screen_.at(sx, sy) = canvas.at(x, y);
      }
    }
  }
  dirty_ = false;
}

const Canvas& TtyScreen::screen() {
  if (dirty_) compose();
  return screen_;
}

}  // namespace w16
