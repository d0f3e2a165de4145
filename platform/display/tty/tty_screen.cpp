// tty_screen.cpp: windows kept as canvases and composed into the screen.
#include "platform/display/tty/tty_screen.h"

#include <algorithm>

namespace w16 {

namespace {

std::int16_t s16(int v) { return static_cast<std::int16_t>(v); }

// The glyphs of a control's sunken edge, on the cells round it: top,
// bottom, left, right. With thin edges each hugs the control (an eighth
// block on the side of its cell next to the control); else plain lines.
// Corners stay blank, so that edges of neighbouring controls never join
// into a grid.
struct EdgeGlyphs {
  char32_t top, bottom, left, right;
};

EdgeGlyphs edge_glyphs(const TtyTheme& theme) {
  if (!theme.unicode) return {U'-', U'-', U'|', U'|'};
  if (theme.thin_edges) return {U'▁', U'▔', U'▕', U'▏'};
  return {U'─', U'─', U'│', U'│'};
}

bool is_edge(char32_t g) {
  switch (g) {
    case U'▁':
    case U'▔':
    case U'▕':
    case U'▏':
    case U'─':
    case U'│':
    case U'-':
    case U'|':
    case U'▀':  // a bottom and a top edge in one cell
      return true;
    default:
      return false;
  }
}

bool encloses(const RECT& outer, const RECT& inner) {
  return inner.left >= outer.left && inner.top >= outer.top &&
         inner.right <= outer.right && inner.bottom <= outer.bottom;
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
  touch();
}

WindowLayout TtyScreen::layout(const DialogTemplate& tmpl,
                               const RECT* owner_client) {
  return tty_layout(tmpl, owner_client, width_, height_);
}

RECT TtyScreen::map_dialog_rect(const DialogTemplate& tmpl,
                                const RECT& dialog_units) {
  return dialog_units_to_cells(dialog_units);
}

RECT TtyScreen::icon_slot_rect(int slot) const {
  int left = 1 + slot * kIconSlot;
  int top = height_ - 1 - kIconHeight;
  return RECT{s16(left), s16(std::max(0, top)), s16(left + kIconSlot - 1),
              s16(height_)};
}

std::unique_ptr<DrawingDisplay::Shown> TtyScreen::make_shown() {
  return std::make_unique<TtyShown>();
}

void TtyScreen::placed(Shown& shown, const TopLevel& top) {
  TtyShown& tty = static_cast<TtyShown&>(shown);
  int width = top.layout.window.right - top.layout.window.left;
  int height = top.layout.window.bottom - top.layout.window.top;
  if (tty.canvas.width() != width || tty.canvas.height() != height) {
    // The old picture stays on the screen until the new size is painted.
    if (tty.painted) {
      rasterise(tty);
      std::swap(tty.before, tty.canvas);
    }
    tty.painted = false;
    tty.canvas.resize(width, height);
    tty.owned.assign(
        static_cast<std::size_t>(std::max(0, width)) * std::max(0, height),
        false);
    tty.edges.assign(tty.owned.size(), TtyShown::EdgeCell{});
  }
}

bool TtyScreen::frame_kept(const Shown& shown, const RECT& rect, bool* edge) {
  // A frame of one row would have to cover the very text it frames: on a
  // grid of cells the controls' own edges show as they were painted.
  if (rect.bottom - rect.top < 2 || rect.right - rect.left < 2) return false;
  const RECT& client = shown.layout.client;
  *edge = rect.left == 0 && rect.top == 0 &&
          rect.right == client.right - client.left &&
          rect.bottom == client.bottom - client.top;
  // The client area's raised edge is the window's own border, drawn in the
  // same light and dark: a second line inside it would only box the
  // controls in.
  if (*edge) return false;
  // Without room for them, frames round the controls are left out whole:
  // parts of them would only clutter the texts.
  if (!shown.layout.control_frames) return false;
  // Nor does one on the edge of a control of several rows (a wrapping
  // text): half a frame, its sides cut by the text, would only clutter it.
  for (const RECT& c : shown.layout.controls)
    if (encloses(c, rect)) return false;
  return true;
}

void TtyScreen::clear(Shown& shown) {
  TtyShown& tty = static_cast<TtyShown&>(shown);
  CellStyle face;
  face.bg = theme_.colour ? theme_.face : 0;
  face.fg = theme_.colour ? theme_.text : 7;
  tty.canvas.reset_clip();
  tty.canvas.fill({0, 0, s16(tty.canvas.width()), s16(tty.canvas.height())},
                  U' ', face);
  std::fill(tty.owned.begin(), tty.owned.end(), false);
  std::fill(tty.edges.begin(), tty.edges.end(), TtyShown::EdgeCell{});
  tty.buttons.clear();
  tty.controls.clear();
}

namespace {

// The cells of `shown`'s canvas that a call may draw on: its client area
// (everything but the frame and caption draws inside it), and the canvas
// position of client coordinate (0,0).
struct ClientCells {
  POINT origin;
  RECT client;
  ClientCells(const WindowLayout& layout, const Canvas& canvas) {
    origin = {s16(layout.client.left - layout.window.left),
              s16(layout.client.top - layout.window.top)};
    client = {origin.x, origin.y,
              s16(std::min<int>(layout.client.right - layout.window.left,
                                canvas.width())),
              s16(std::min<int>(layout.client.bottom - layout.window.top,
                                canvas.height()))};
  }
};

// A control owns the rows of its cells that show any of its text, so that
// no frame line runs between its words or along its text.
void own_text_rows(const Canvas& canvas, const RECT& drawn, const RECT& client,
                   std::vector<bool>& owned) {
  int x0 = std::max<int>(drawn.left, client.left);
  int x1 = std::min<int>(drawn.right, client.right);
  for (int y = std::max<int>(drawn.top, client.top);
       y < std::min<int>(drawn.bottom, client.bottom); ++y) {
    bool text = false;
    for (int x = x0; x < x1 && !text; ++x) text = canvas.at(x, y).glyph != U' ';
    for (int x = x0; x < x1; ++x) owned[y * canvas.width() + x] = text;
  }
}

// A cell cannot hold a background behind its letter the way pixels can: a
// fill colours the cells of controls but keeps their text.
void fill_cells(Canvas& canvas, const std::vector<bool>& owned,
                const ClientCells& at, const RECT& rect, std::uint8_t bg) {
  const RECT& client = at.client;
  for (int y = std::max<int>(client.top, at.origin.y + rect.top);
       y < std::min<int>(client.bottom, at.origin.y + rect.bottom); ++y)
    for (int x = std::max<int>(client.left, at.origin.x + rect.left);
         x < std::min<int>(client.right, at.origin.x + rect.right); ++x) {
      Cell& cell = canvas.at(x, y);
      cell.style.bg = bg;
      if (!owned[y * canvas.width() + x]) cell.glyph = U' ';
    }
}

}  // namespace

void TtyScreen::draw(Shown& shown, const PaintOp& op) {
  TtyShown& tty = static_cast<TtyShown&>(shown);
  Canvas& canvas = tty.canvas;
  const ClientCells at(shown.layout, canvas);
  switch (op.kind) {
    case PaintOp::Kind::Window:
      canvas.reset_clip();
      draw_window(canvas, shown.layout, op.window, theme_);
      tty.frame_paint = op.window;
      break;
    case PaintOp::Kind::Control: {
      canvas.set_clip(at.client);
      RECT drawn = draw_control(canvas, at.origin, op.control, theme_);
      canvas.reset_clip();
      if (op.control.kind == ControlKind::PushButton) {
        tty.buttons.push_back({drawn, op.control.enabled});
        raise_button(tty, drawn, at.client);
      }
      tty.controls.insert(op.control.control);
      own_text_rows(canvas, drawn, at.client, tty.owned);
      break;
    }
    case PaintOp::Kind::Fill:
      fill_cells(canvas, tty.owned, at, op.rect,
                 theme_.colour ? palette_index(op.a) : 0);
      break;
    case PaintOp::Kind::Text: {
      CellStyle style;
      style.fg = theme_.colour ? palette_index(op.a) : 7;
      style.bg = theme_.colour ? palette_index(op.b) : 0;
      canvas.set_clip(at.client);
      canvas.text(at.origin.x + op.rect.left, at.origin.y + op.rect.top,
                  op.text, style);
      canvas.reset_clip();
      break;
    }
    case PaintOp::Kind::Frame:
      draw_frame_edges(tty, op, at.client);
      break;
  }
}

// A sunken (or raised) edge round a control: the top and left in the
// first colour, the bottom and right in the second, on the cells just
// outside it. A push button draws its own raised edge (raise_button), so a
// frame round one is left out. The edge never covers a letter: it is drawn
// whole or not at all, on blank cells or other edges, inside the client
// area.
void TtyScreen::draw_frame_edges(TtyShown& shown, const PaintOp& op,
                                 const RECT& client) {
  const RECT r = {
      s16(client.left + op.rect.left), s16(client.top + op.rect.top),
      s16(client.left + op.rect.right), s16(client.top + op.rect.bottom)};
  for (const TtyShown::Button& button : shown.buttons)
    if (encloses(r, button.cells)) return;
  draw_edges(shown, r, client, theme_.colour ? palette_index(op.a) : 7,
             theme_.colour ? palette_index(op.b) : 7);
}

// Push buttons stand raised: light above and left, dark below and right,
// where the edges can be drawn thin (line characters would box every
// button in; there the brackets alone show it).
void TtyScreen::raise_button(TtyShown& shown, const RECT& cells,
                             const RECT& client) {
  if (!theme_.colour || !theme_.thin_edges || !shown.layout.control_frames)
    return;
  draw_edges(shown,
             {s16(cells.left - 1), s16(cells.top - 1), s16(cells.right + 1),
              s16(cells.bottom + 1)},
             client, theme_.light, theme_.dark);
}

// The edge cells of rectangle `r` (canvas cells; the frame on its border).
// A row that is the bottom edge of one control and the top edge of the
// next keeps both: thin, the upper half of the cell in the one's colour and
// the lower half in the other's; in lines, blank, so that a stack of
// controls does not read as a ladder of rules.
void TtyScreen::draw_edges(TtyShown& shown, const RECT& r, const RECT& client,
                           std::uint8_t first, std::uint8_t second) {
  Canvas& canvas = shown.canvas;
  const int left = r.left, top = r.top, right = r.right - 1,
            bottom = r.bottom - 1;
  const EdgeGlyphs g = edge_glyphs(theme_);
  struct Edge {
    int x, y;
    char32_t glyph;
    bool leading;  // top or left
    bool across;   // top or bottom
  };
  std::vector<Edge> edges;
  for (int x = left + 1; x < right; ++x) {
    edges.push_back({x, top, g.top, true, true});
    edges.push_back({x, bottom, g.bottom, false, true});
  }
  for (int y = top + 1; y < bottom; ++y) {
    edges.push_back({left, y, g.left, true, false});
    edges.push_back({right, y, g.right, false, false});
  }
  for (const Edge& e : edges) {
    if (e.x < client.left || e.x >= client.right || e.y < client.top ||
        e.y >= client.bottom)
      return;
    const Cell& cell = canvas.at(e.x, e.y);
    if (shown.owned[e.y * canvas.width() + e.x]) return;
    if (cell.glyph != U' ' && !is_edge(cell.glyph)) return;
  }
  for (const Edge& e : edges) {
    Cell& cell = canvas.at(e.x, e.y);
    const std::uint8_t colour = e.leading ? first : second;
    TtyShown::EdgeCell& was = shown.edges[e.y * canvas.width() + e.x];
    if (!e.across) {
      // Where a side meets another edge the first drawn stays.
      if (cell.glyph != U' ') continue;
      cell.glyph = e.glyph;
      if (theme_.colour) cell.style.fg = colour;
      continue;
    }
    if (e.leading) {
      was.top = true;
      was.top_fg = colour;
    } else {
      was.bottom = true;
      was.bottom_fg = colour;
    }
    if (was.top && was.bottom) {
      if (g.top == g.bottom) {
        cell.glyph = U' ';
      } else {
        cell.glyph = U'▀';
        if (theme_.colour) {
          cell.style.fg = was.bottom_fg;
          cell.style.bg = was.top_fg;
        }
      }
      continue;
    }
    cell.glyph = e.glyph;
    if (theme_.colour) cell.style.fg = colour;
  }
}

CellStyle TtyScreen::desktop_style() const {
  CellStyle desk;
  desk.bg = theme_.colour ? theme_.desktop : 0;
  desk.fg = 7;
  return desk;
}

void TtyScreen::compose_desktop() {
  screen_.reset_clip();
  screen_.fill({0, 0, s16(width_), s16(height_)}, U' ', desktop_style());
}

void TtyScreen::compose_icon(const Shown& shown, const RECT& slot) {
  int picture_left = slot.left + (kIconSlot - 1 - kIconWidth) / 2;
  if (shown.icon)
    draw_icon(screen_, picture_left, slot.top, kIconWidth, kIconHeight,
              *shown.icon, theme_);
  std::u32string caption = utf8_to_u32(shown.caption);
  if (caption.size() > static_cast<std::size_t>(kIconSlot - 1))
    caption.resize(kIconSlot - 1);
  int at = slot.left + (kIconSlot - 1 - static_cast<int>(caption.size())) / 2;
  CellStyle label = desktop_style();
  label.fg = theme_.colour ? 15 : 7;
  screen_.text(at, slot.top + kIconHeight, caption, label);
}

void TtyScreen::compose_window(Shown& shown) {
  TtyShown& tty = static_cast<TtyShown&>(shown);
  const RECT& w = shown.layout.window;
  if (w.right - w.left > width_ || w.bottom - w.top > height_) {
    needed_.x = std::max<int>(needed_.x, w.right - w.left);
    needed_.y = std::max<int>(needed_.y, w.bottom - w.top);
    return;
  }
  const Canvas& canvas = tty.painted ? tty.canvas : tty.before;
  int left = w.left, top = w.top;
  for (int y = 0; y < canvas.height(); ++y) {
    int sy = top + y;
    if (sy < 0 || sy >= height_) continue;
    for (int x = 0; x < canvas.width(); ++x) {
      int sx = left + x;
      if (sx < 0 || sx >= width_) continue;
      screen_.at(sx, sy) = canvas.at(x, y);
    }
  }
  // The caption as the focus stands now, whenever the window was painted.
  if (tty.painted && tty.frame_paint) {
    WindowPaint paint = *tty.frame_paint;
    paint.active = focus() == shown.handle || tty.controls.count(focus()) > 0;
    if (paint.active != tty.frame_paint->active)
      draw_caption(screen_, {w.left, w.top}, shown.layout, paint, theme_);
  }
  if (press().held && press().inside && press().window == shown.handle)
    draw_pressed(tty);
}

// A pressed button: its label one cell to the right, as a pushed-in
// button's label moves, and in colour its face in the dark edge's colour.
void TtyScreen::draw_pressed(const TtyShown& shown) {
  const RECT& w = shown.layout.window;
  for (const TtyShown::Button& button : shown.buttons) {
    RECT cells = {
        s16(w.left + button.cells.left), s16(w.top + button.cells.top),
        s16(w.left + button.cells.right), s16(w.top + button.cells.top + 1)};
    if (!button.enabled || !encloses(press().target, cells) ||
        !encloses(cells, press().target))
      continue;
    int left = std::max<int>(0, cells.left),
        right = std::min<int>(width_, cells.right);
    int y = cells.top;
    if (y < 0 || y >= height_ || right - left < 3) continue;
    for (int x = right - 2; x > left + 1; --x)
      screen_.at(x, y).glyph = screen_.at(x - 1, y).glyph;
    screen_.at(left + 1, y).glyph = U' ';
    for (int x = left; x < right; ++x) {
      CellStyle& style = screen_.at(x, y).style;
      if (theme_.colour) {
        style.bg = theme_.dark;
        style.fg = theme_.light;
      } else {
        style.bold = true;
      }
    }
  }
}

RECT TtyScreen::press_target(const WindowLayout& l, const RECT& c) const {
  // A control of less than a row still takes the row it stands on.
  return {s16(l.client.left + c.left), s16(l.client.top + c.top),
          s16(l.client.left + c.right),
          s16(l.client.top + std::max<int>(c.bottom, c.top + 1))};
}

void TtyScreen::windows_changed(const std::vector<TopLevel>& bottom_to_top) {
  const std::vector<HWND> before = order();
  RECT was{};
  if (Shown* shown = find(press().window)) was = shown->layout.window;
  DrawingDisplay::windows_changed(bottom_to_top);
  if (!press().held) return;
  Shown* shown = find(press().window);
  const RECT now = shown ? shown->layout.window : RECT{};
  if (order() != before || now.left != was.left || now.top != was.top ||
      now.right != was.right || now.bottom != was.bottom)
    cancel_press();
}

// Over the desktop, where the window that does not fit would be: the size
// the terminal needs, in words wrapped to its width.
void TtyScreen::draw_size_notice() {
  std::string text = "The dialog needs at least " + std::to_string(needed_.x) +
                     " x " + std::to_string(needed_.y) + "; the terminal is " +
                     std::to_string(width_) + " x " + std::to_string(height_) +
                     ".";
  std::vector<std::u32string> lines = wrap_words(utf8_to_u32(text), width_);
  CellStyle style = desktop_style();
  style.fg = theme_.colour ? 15 : 7;
  style.bold = true;
  int row = std::max(0, (height_ - static_cast<int>(lines.size())) / 2);
  for (const std::u32string& line : lines) {
    int at = std::max(0, (width_ - static_cast<int>(line.size())) / 2);
    screen_.text(at, row++, line, style);
  }
}

void TtyScreen::begin_paint(HWND window) {
  DrawingDisplay::begin_paint(window);
  if (auto* shown = static_cast<TtyShown*>(find(window))) shown->painted = true;
}

bool TtyScreen::awaits_paint() {
  for (HWND window : order()) {
    auto* shown = static_cast<TtyShown*>(find(window));
    if (shown && !shown->iconic && !shown->painted) return true;
  }
  return false;
}

const Canvas& TtyScreen::screen() {
  if (dirty()) {
    needed_ = {};
    compose_if_dirty();
    if (needed_.x > 0) draw_size_notice();
  }
  return screen_;
}

}  // namespace w16
