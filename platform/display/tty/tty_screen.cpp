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
    tty.canvas.resize(width, height);
    tty.owned.assign(
        static_cast<std::size_t>(std::max(0, width)) * std::max(0, height),
        false);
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
  // Without room for them, frames round the controls are left out whole:
  // parts of them would only clutter the texts.
  if (!*edge && !shown.layout.control_frames) return false;
  // Nor does one on the edge of a control of several rows (a wrapping
  // text): half a frame, its sides cut by the text, would only clutter it.
  for (const RECT& c : shown.layout.controls)
    if (rect.left >= c.left && rect.top >= c.top && rect.right <= c.right &&
        rect.bottom <= c.bottom)
      return false;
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
    for (int x = x0; x < x1 && !text; ++x)
      text = canvas.at(x, y).glyph != U' ';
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
      break;
    case PaintOp::Kind::Control: {
      canvas.set_clip(at.client);
      RECT drawn = draw_control(canvas, at.origin, op.control, theme_);
      canvas.reset_clip();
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
      draw_frame_lines(tty, op, at.client);
      break;
  }
}

// Single lines, top and left in the light colour, bottom and right in the
// dark. A frame line never covers a letter: the client area's edge keeps to
// blank cells; a control's frame is drawn whole or not at all, on blank
// cells or other frames' lines (which it joins), and inside the client
// area's edge.
void TtyScreen::draw_frame_lines(TtyShown& shown, const PaintOp& op,
                                 const RECT& client) {
  Canvas& canvas = shown.canvas;
  const int ox = client.left, oy = client.top;
  int left = ox + op.rect.left, top = oy + op.rect.top;
  int right = ox + op.rect.right - 1;
  int bottom = oy + op.rect.bottom - 1;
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
    if (shown.owned[l.y * canvas.width() + l.x]) return false;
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
  const Canvas& canvas = static_cast<TtyShown&>(shown).canvas;
  int left = shown.layout.window.left, top = shown.layout.window.top;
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

const Canvas& TtyScreen::screen() {
  compose_if_dirty();
  return screen_;
}

}  // namespace w16
