// tty_screen.cpp: windows kept as canvases and composed into the screen.
#include "platform/display/tty_screen.h"

#include <algorithm>

namespace w16 {

namespace {

// Keeps a canvas for each top-level window and stacks those canvases into one screen of cells.
// windows_changed sets the sizes, the layouts and the bottom-to-top order; the painting calls then
// draw on the window's own canvas, whose cell (0,0) is the window's top-left, and set dirty_.
// Nothing reaches the screen canvas until screen() finds dirty_ set and composes. The owned flags,
// one per canvas cell, mark where a control left a glyph, so that later fills and frames spare its
// text. Painting calls for an unknown window do nothing.
std::int16_t s16(int v) { return static_cast<std::int16_t>(v); }

}  // namespace

TtyScreen::TtyScreen(int width, int height, TtyTheme theme)
    : width_(std::max(1, width)), height_(std::max(1, height)), theme_(theme) {
  screen_.resize(width_, height_);
}

// Only the composed screen changes size here. Window canvases and their layouts stay as they are,
// and compose clips whatever now lies outside. At least one cell is kept each way.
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

// Layout rectangles are in screen cells while a canvas starts at its window's corner, hence the
// subtraction. A captioned window at (10,5) has its client area at (11,8), one cell of frame and
// two caption rows further in, so the origin is (1,3).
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

// Slots run from the left along the bottom of the screen. The rectangle is one column narrower
// than kIconSlot, which keeps neighbours apart, and holds one row more than the picture for the
// caption. A window that is not iconic gets an empty rectangle.
RECT TtyScreen::icon_rect(HWND window) {
  Shown* shown = find(window);
  if (!shown || !shown->iconic) return RECT{0, 0, 0, 0};
  int left = 1 + shown->icon_slot * kIconSlot;
  int top = height_ - 1 - kIconHeight;
  return RECT{s16(left), s16(std::max(0, top)), s16(left + kIconSlot - 1),
              s16(height_)};
}

bool TtyScreen::minimize_target(POINT* at) const {
  // Walks from the topmost window down, so the box nearest the user wins.
  for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
    auto found = windows_.find(*it);
    if (found == windows_.end() || found->second.iconic) continue;
    const RECT& box = found->second.layout.minimize_box;
    // A layout without a minimise box leaves this rectangle all zero, which reads as empty here.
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
    // Creates the entry when the window is new. A known window missing from the list keeps its
    // entry and canvas but is not composed, since order_ no longer names it.
    Shown& shown = windows_[top.window];
    int width = top.layout.window.right - top.layout.window.left;
    int height = top.layout.window.bottom - top.layout.window.top;
    // A window that only moved keeps its painted cells and needs no repaint. The flags are resized
    // together with the canvas because both are indexed by y * width + x.
    if (shown.canvas.width() != width || shown.canvas.height() != height) {
      shown.canvas.resize(width, height);
      shown.owned.assign(
          static_cast<std::size_t>(std::max(0, width)) * std::max(0, height),
          false);
    }
    shown.layout = top.layout;
    shown.iconic = top.iconic;
    if (top.icon) shown.icon = top.icon;
    // Slots are dealt out afresh on each call, so the icons close up when a window is restored.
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

// Only asks for a new composition. The focus look itself is drawn when a control is painted with
// its focused flag set.
void TtyScreen::focus_changed(HWND focus) { dirty_ = true; }

// Starts a repaint from a blank face. The flags must go with the glyphs: a stale one would keep
// frame lines out of a cell whose text is gone.
void TtyScreen::begin_paint(HWND window) {
  Shown* shown = find(window);
  if (!shown) return;
  CellStyle face;
  face.bg = theme_.colour ? theme_.face : 0;
  face.fg = theme_.colour ? theme_.text : 7;
  shown->canvas.fill(
      {0, 0, s16(shown->canvas.width()), s16(shown->canvas.height())}, U' ',
      face);
  std::fill(shown->owned.begin(), shown->owned.end(), false);
  dirty_ = true;
}

// draw_window blanks the whole canvas first, so this has to come before the window's controls are
// painted.
void TtyScreen::paint_window(HWND window, const WindowPaint& paint) {
  Shown* shown = find(window);
  if (!shown) return;
  // Kept for compose, which writes it under the icon while the window is minimised.
  if (paint.has_caption) shown->caption = paint.caption;
  draw_window(shown->canvas, shown->layout, paint, theme_);
  dirty_ = true;
}

void TtyScreen::paint_control(HWND window, const ControlPaint& paint) {
  Shown* shown = find(window);
  if (!shown) return;
  POINT origin;
  client_origin(*shown, &origin);
  // A control draws inside the client area only.
  RECT client = {origin.x, origin.y,
                 s16(shown->layout.client.right - shown->layout.window.left),
                 s16(shown->layout.client.bottom - shown->layout.window.top)};
  shown->canvas.set_clip(client);
  RECT drawn = draw_control(shown->canvas, origin, paint, theme_);
  shown->canvas.reset_clip();
  // The rectangle drawn may reach past the client area, so it is cut to it before the flags are
  // set. Only cells with a glyph are marked: a label "Go on" owns four cells, and the blank
  // between the words stays free.
  for (int y = std::max<int>(drawn.top, client.top);
       y < std::min<int>(drawn.bottom, client.bottom); ++y)
    for (int x = std::max<int>(drawn.left, client.left);
         x < std::min<int>(drawn.right, client.right); ++x)
      if (shown->canvas.at(x, y).glyph != U' ')
        shown->owned[y * shown->canvas.width() + x] = true;
  dirty_ = true;
}

void TtyScreen::end_paint(HWND window) { dirty_ = true; }

void TtyScreen::paint_icon(HWND window, const IconResource* icon) {
  Shown* shown = find(window);
  if (!shown) return;
  // Only the pointer is kept and compose reads through it later, so the resource must outlive its
  // use here. Null leaves the earlier icon in place.
  if (icon) shown->icon = icon;
  dirty_ = true;
}

void TtyScreen::fill(HWND window, const RECT& rect, COLORREF colour) {
  Shown* shown = find(window);
  if (!shown) return;
  POINT origin;
  client_origin(*shown, &origin);
  Canvas& canvas = shown->canvas;
  std::uint8_t bg = theme_.colour ? palette_index(colour) : 0;
  int client_right = shown->layout.client.right - shown->layout.window.left;
  int client_bottom = shown->layout.client.bottom - shown->layout.window.top;
  // A cell cannot hold a background behind its letter the way pixels can:
  // a fill colours the cells of controls but keeps their text.
  for (int y = std::max(0, origin.y + rect.top);
       y < std::min(client_bottom, origin.y + rect.bottom); ++y) {
    for (int x = std::max(0, origin.x + rect.left);
         x < std::min(client_right, origin.x + rect.right); ++x) {
      Cell& cell = canvas.at(x, y);
      cell.style.bg = bg;
      // The background changes either way; only glyphs that no control owns are wiped. Text
      // written by text() is not owned, so a later fill over it removes it.
      if (!shown->owned[y * canvas.width() + x]) cell.glyph = U' ';
    }
  }
  dirty_ = true;
}

// x and y count from the client area's corner, and the clip keeps long text off the window's
// frame.
void TtyScreen::text(HWND window, int x, int y, const std::string& text,
                     COLORREF fg, COLORREF bg) {
  Shown* shown = find(window);
  if (!shown) return;
  POINT origin;
  client_origin(*shown, &origin);
  CellStyle style;
  style.fg = theme_.colour ? palette_index(fg) : 7;
  style.bg = theme_.colour ? palette_index(bg) : 0;
  shown->canvas.set_clip(
      {origin.x, origin.y,
       s16(shown->layout.client.right - shown->layout.window.left),
       s16(shown->layout.client.bottom - shown->layout.window.top)});
  shown->canvas.text(origin.x + x, origin.y + y, text, style);
  shown->canvas.reset_clip();
  dirty_ = true;
}

void TtyScreen::frame(HWND window, const RECT& rect, COLORREF light,
                      COLORREF dark) {
  Shown* shown = find(window);
  if (!shown) return;
  // A frame of one row would have to cover the very text it frames: on a
  // grid of cells the controls' own edges show as they were painted.
  if (rect.bottom - rect.top < 2 || rect.right - rect.left < 2) return;
  POINT origin;
  client_origin(*shown, &origin);
  Canvas& canvas = shown->canvas;
  RECT r = {s16(origin.x + rect.left), s16(origin.y + rect.top),
            s16(origin.x + rect.right), s16(origin.y + rect.bottom)};
  // Draw on a scratch copy, then keep the line only where the cell was
  // blank: frame lines never cover a letter.
  Canvas scratch = canvas;
  CellStyle light_style, dark_style;
  std::uint8_t face = theme_.colour ? theme_.face : 0;
  light_style.fg = theme_.colour ? palette_index(light) : 7;
  dark_style.fg = theme_.colour ? palette_index(dark) : 7;
  light_style.bg = dark_style.bg = face;
  scratch.set_clip(
      {origin.x, origin.y,
       s16(shown->layout.client.right - shown->layout.window.left),
       s16(shown->layout.client.bottom - shown->layout.window.top)});
  scratch.frame(r, light_style, dark_style, false);
  for (int y = std::max<int>(0, r.top);
       y < std::min<int>(canvas.height(), r.bottom); ++y)
    for (int x = std::max<int>(0, r.left);
         x < std::min<int>(canvas.width(), r.right); ++x) {
      Cell& cell = canvas.at(x, y);
      const Cell& line = scratch.at(x, y);
      // Cells equal to the scratch copy were not touched by the frame. Of the others, those with a
      // glyph or owned by a control are skipped.
      if (line == cell || cell.glyph != U' ' ||
          shown->owned[y * canvas.width() + x])
        continue;
      cell.glyph = theme_.unicode ? line.glyph
                                  : (line.glyph == U'│'   ? U'|'
                                     : line.glyph == U'─' ? U'-'
                                                          : U'+');
      // The background is not copied, so a line drawn over a filled area keeps the colour of the
      // fill.
      cell.style.fg = line.style.fg;
    }
  dirty_ = true;
}

void TtyScreen::compose() {
  CellStyle desk;
  desk.bg = theme_.colour ? theme_.desktop : 0;
  desk.fg = 7;
  screen_.reset_clip();
  screen_.fill({0, 0, s16(width_), s16(height_)}, U' ', desk);
  // Bottom to top, so that each window overwrites the cells of those beneath it.
  for (HWND window : order_) {
    Shown* shown = find(window);
    if (!shown) continue;
    // A minimised window shows its icon and caption in its slot; its canvas is left out.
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
      // A window may hang over the screen's edge, so cells outside are dropped before screen_ is
      // indexed.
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

// Composing on demand lets a run of painting calls cost one composition. The reference is to the
// shared screen canvas, whose contents change with the next composition.
const Canvas& TtyScreen::screen() {
  if (dirty_) compose();
  return screen_;
}

}  // namespace w16
