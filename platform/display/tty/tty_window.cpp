// tty_window.cpp: window layout and drawing in cells.
#include "platform/display/tty/tty_window.h"

#include <algorithm>
#include <array>

namespace w16 {

namespace {

std::int16_t s16(int v) { return static_cast<std::int16_t>(v); }

CellStyle style(std::uint8_t fg, std::uint8_t bg) {
  CellStyle s;
  s.fg = fg;
  s.bg = bg;
  return s;
}

// ASCII stand-ins where the terminal cannot show the glyphs we draw.
char32_t ascii_of(char32_t g) {
  switch (g) {
    case U'═':
    case U'─':
      return U'-';
    case U'║':
    case U'│':
      return U'|';
    case U'╔':
    case U'╗':
    case U'╚':
    case U'╝':
    case U'┌':
    case U'┐':
    case U'└':
    case U'┘':
    case U'╟':
    case U'╢':
      return U'+';
    case U'░':
      return U'-';  // a greyed box: "[-]", never mistaken for ticked
    case U'▼':
      return U'v';
    case U'▀':
      return U'"';
    default:
      return g < 0x80 ? g : U'?';
  }
}

void asciify(Canvas& canvas, const RECT& r) {
  for (int y = std::max<int>(0, r.top);
       y < std::min(canvas.height(), (int)r.bottom); ++y)
    for (int x = std::max<int>(0, r.left);
         x < std::min(canvas.width(), (int)r.right); ++x)
      canvas.at(x, y).glyph = ascii_of(canvas.at(x, y).glyph);
}

// A system icon in three cells, its sign between round brackets, the way
// the system's icons show a sign on a disc: "(!)" black on yellow, "(X)"
// white on red, "(?)" and "(i)" white on blue; without colours, bold.
void draw_system_icon(Canvas& canvas, int x, int y, SystemIcon icon,
                      CellStyle base, const TtyTheme& theme) {
  char32_t sign;
  std::uint8_t fg = 15, bg = 4;
  switch (icon) {
    case SystemIcon::Exclamation:
      sign = U'!', fg = 0, bg = 11;
      break;
    case SystemIcon::Hand:
      sign = U'X', bg = 9;
      break;
    case SystemIcon::Question:
      sign = U'?';
      break;
    case SystemIcon::Asterisk:
      sign = U'i';
      break;
    default:
      return;
  }
  CellStyle s = base;
  s.bold = true;
  if (theme.colour) {
    s.fg = fg;
    s.bg = bg;
  }
  canvas.text(x, y, std::u32string{U'(', sign, U')'}, s);
}

}  // namespace

std::vector<std::u32string> wrap_words(const std::u32string& text, int width) {
  std::vector<std::u32string> lines;
  if (width <= 0) return lines;
  std::u32string line;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == U' ' && line.empty() && !lines.empty())
      ++i;  // a wrapped line starts at its word
    std::size_t end = i;
    while (end < text.size() && text[end] != U' ') ++end;
    std::u32string word = text.substr(i, end - i);
    std::size_t gap = line.empty() ? 0 : 1;
    if (line.size() + gap + word.size() <= static_cast<std::size_t>(width)) {
      if (gap) line.push_back(U' ');
      line += word;
    } else if (line.empty()) {
      // A word longer than the line is cut into pieces.
      while (word.size() > static_cast<std::size_t>(width)) {
        lines.push_back(word.substr(0, width));
        word.erase(0, width);
      }
      line = word;
    } else {
      lines.push_back(line);
      line.clear();
      continue;  // the word again, on a fresh line
    }
    i = end < text.size() ? end + 1 : end;
  }
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

TtyTheme make_theme(int colours, bool unicode) {
  TtyTheme theme;
  theme.unicode = unicode;
  theme.colour = colours >= 8;
  theme.thin_edges = colours >= 16;
  if (colours >= 8 && colours < 16) {
    // Eight colours, as on the Linux console: a bright foreground is the
    // colour made bold, and there is no bright background. The desktop
    // goes blue-green, the dark edge black; the focus is white on black,
    // apart from the desktop and the face; greyed text stays dark grey.
    theme.desktop = 6;
    theme.dark = 0;
    theme.focus_bg = 0;
    theme.focus_fg = 15;
  }
  return theme;
}

bool template_has_border(const DialogTemplate& tmpl) {
  return (tmpl.style & (WS_BORDER | WS_DLGFRAME | DS_MODALFRAME)) != 0;
}

bool template_has_caption(const DialogTemplate& tmpl) {
  return (tmpl.style & WS_CAPTION) == WS_CAPTION;
}

WindowLayout tty_layout(const DialogTemplate& tmpl, const RECT* owner_client,
                        int screen_width, int screen_height,
                        bool allow_frames) {
  bool border = template_has_border(tmpl) || template_has_caption(tmpl);
  bool caption = template_has_caption(tmpl);
  int frame = border ? 1 : 0;
  int top_extra = frame + (caption ? kCaptionRows : 0);
  DialogCells cells = layout_dialog(tmpl, true);
  bool framed = allow_frames && cells.width + 2 * frame <= screen_width &&
                cells.height + top_extra + frame <= screen_height;
  if (!framed) cells = layout_dialog(tmpl, false);
  int width = cells.width + 2 * frame;
  int height = cells.height + top_extra + frame;

  // A window of its own stands in the middle of the terminal, as a dialog
  // on the period's desktop is centred; an owned one where its template
  // puts it on its owner.
  int x = owner_client ? round_div(tmpl.x, 4) + owner_client->left
                       : (screen_width - width) / 2;
  int y = owner_client ? floor_div(tmpl.y, 8) + owner_client->top
                       : (screen_height - height) / 2;
  x = std::max(0, std::min(x, screen_width - width));
  y = std::max(0, std::min(y, screen_height - height));

  WindowLayout out{};
  out.control_frames = framed;
  out.window = {s16(x), s16(y), s16(x + width), s16(y + height)};
  out.client = {s16(x + frame), s16(y + top_extra), s16(x + width - frame),
                s16(y + height - frame)};
  if (caption && (tmpl.style & WS_MINIMIZEBOX))
    out.minimize_box = {s16(x + width - frame - 4), s16(y + frame),
                        s16(x + width - frame - 1), s16(y + frame + 1)};
  for (const ControlCells& c : cells.controls) {
    // The last column stays clear of controls: it is where the 3-D look's
    // edge of the client area goes.
    int right = std::min(c.column + c.width, cells.width - 1);
    out.controls.push_back({s16(c.column), s16(c.row),
                            s16(std::max<int>(c.column, right)),
                            s16(c.row + c.height)});
  }
  return out;
}

void draw_window(Canvas& canvas, const WindowLayout& layout,
                 const WindowPaint& paint, const TtyTheme& theme) {
  int width = layout.window.right - layout.window.left;
  int height = layout.window.bottom - layout.window.top;
  RECT all = {0, 0, s16(width), s16(height)};
  std::uint8_t face = paint.face ? palette_index(paint.face) : theme.face;
  if (!theme.colour) face = 0;
  CellStyle face_style = style(theme.colour ? theme.text : 7, face);
  canvas.fill(all, U' ', face_style);
  int frame = layout.client.left - layout.window.left;
  if (frame > 0) {
    CellStyle light = theme.colour ? style(theme.light, face) : face_style;
    CellStyle dark = theme.colour ? style(theme.dark, face) : face_style;
    canvas.frame(all, light, dark, true);
  }
  draw_caption(canvas, {0, 0}, layout, paint, theme);
  if (!theme.unicode) asciify(canvas, all);
}

void draw_caption(Canvas& canvas, POINT at, const WindowLayout& layout,
                  const WindowPaint& paint, const TtyTheme& theme) {
  int frame = layout.client.left - layout.window.left;
  int caption_top = layout.window.top + frame;
  if (layout.client.top - caption_top < kCaptionRows) return;
  int width = layout.window.right - layout.window.left;
  std::uint8_t face = paint.face ? palette_index(paint.face) : theme.face;
  if (!theme.colour) face = 0;
  CellStyle face_style = style(theme.colour ? theme.text : 7, face);
  int row = at.y + caption_top - layout.window.top;
  CellStyle bar =
      theme.colour ? style(theme.caption_fg, theme.caption_bg) : face_style;
  bar.bold = theme.colour;
  if (!paint.active && theme.colour) bar.bg = theme.dark, bar.bold = false;
  if (!theme.colour && paint.active) bar.reverse = true;
  canvas.fill(
      {s16(at.x + frame), s16(row), s16(at.x + width - frame), s16(row + 1)},
      U' ', bar);
  int inner = width - 2 * frame;
  std::u32string caption = utf8_to_u32(paint.caption);
  int reserve = paint.has_minimize_box ? 4 : 0;
  int room = std::max(0, inner - 2 * reserve);
  if (static_cast<int>(caption.size()) > room) caption.resize(room);
  int x = at.x + frame + (inner - static_cast<int>(caption.size())) / 2;
  canvas.text(x, row, caption, bar);
  if (paint.has_minimize_box)
    canvas.text(at.x + layout.minimize_box.left - layout.window.left, row,
                std::u32string(U"[▼]"), bar);
  // The line between caption and client area joins the frame.
  int line = row + 1;
  CellStyle light = theme.colour ? style(theme.light, face) : face_style;
  canvas.fill(
      {s16(at.x + frame), s16(line), s16(at.x + width - frame), s16(line + 1)},
      U'─', light);
  if (frame > 0) {
    canvas.text(at.x, line, std::u32string(U"╟"), light);
    CellStyle dark = theme.colour ? style(theme.dark, face) : face_style;
    canvas.text(at.x + width - 1, line, std::u32string(U"╢"), dark);
  }
  if (!theme.unicode)
    asciify(canvas, {s16(at.x), s16(row), s16(at.x + width), s16(line + 1)});
}

namespace {

// The pens of a control: its text on its background, and the focus's.
struct ControlPens {
  CellStyle base, focus;
};

ControlPens control_pens(const ControlPaint& paint, const TtyTheme& theme) {
  CellStyle base;
  if (theme.colour) {
    base.bg = palette_index(paint.back_colour);
    base.fg = palette_index(paint.text_colour);
    if (base.fg == base.bg) base.fg = theme.text;  // never invisible text
  } else {
    base = style(7, 0);
  }
  // Greyed is a colour of its own where there are colours (dim is lost
  // or taken for bold on many consoles), dim where there are none.
  if (!paint.enabled) {
    if (theme.colour) base.fg = theme.grey_fg;
    base.dim = !theme.colour;
  }
  CellStyle focus = base;
  if (paint.focused) {
    if (theme.colour) {
      focus.bg = theme.focus_bg;
      focus.fg = theme.focus_fg;
    } else {
      focus.reverse = true;
    }
  }
  return {base, focus};
}

// A static's text in `r`: from the left, ending at the right (a text wider
// than the control keeps its beginning, as a left-aligned one does), or
// centred with its words wrapped to the rows it has.
void draw_static(Canvas& canvas, const RECT& r, ControlKind kind,
                 const std::u32string& text, CellStyle base) {
  const int width = r.right - r.left;
  switch (kind) {
    case ControlKind::StaticRight: {
      int at = r.left + std::max(0, width - static_cast<int>(text.size()));
      canvas.text(at, r.top, text, base);
      break;
    }
    case ControlKind::StaticCentre: {
      int row = r.top;
      for (const std::u32string& line : wrap_words(text, width)) {
        if (row >= r.bottom) break;
        int at =
            r.left + std::max(0, (width - static_cast<int>(line.size())) / 2);
        canvas.text(at, row++, line, base);
      }
      break;
    }
    default:
      canvas.text(r.left, r.top, text, base);
      break;
  }
}

void draw_check_box(Canvas& canvas, const RECT& r, const ControlPaint& paint,
                    const std::u32string& text, const ControlPens& pens,
                    const TtyTheme& theme) {
  CellStyle box = pens.base;
  if (paint.check == 2) {
    if (theme.colour) box.fg = theme.grey_fg;
    box.dim = !theme.colour;
  }
  if (paint.focused) box = pens.focus;
  canvas.text(r.left, r.top, std::string(check_box_mark(paint.check)), box);
  CellStyle label = paint.focused ? pens.focus : pens.base;
  canvas.text(r.left + 3, r.top, U" " + text, label);
}

}  // namespace

RECT draw_control(Canvas& canvas, POINT origin, const ControlPaint& paint,
                  const TtyTheme& theme) {
  RECT r = {
      s16(origin.x + paint.rect.left), s16(origin.y + paint.rect.top),
      s16(origin.x + paint.rect.right),
      s16(origin.y + std::max(paint.rect.bottom, s16(paint.rect.top + 1)))};
  int width = paint.rect.right - paint.rect.left;
  if (width <= 0) return r;
  const ControlPens pens = control_pens(paint, theme);
  std::u32string text = utf8_to_u32(paint.text);
  canvas.fill(r, U' ', pens.base);
  canvas.set_clip(r);
  switch (paint.kind) {
    case ControlKind::StaticLeft:
    case ControlKind::StaticRight:
    case ControlKind::StaticCentre:
      draw_static(canvas, r, paint.kind, text, pens.base);
      break;
    case ControlKind::PushButton: {
      // A default button that has not the focus is bold.
      CellStyle s = pens.focus;
      if (paint.is_default && !paint.focused) s.bold = true;
      canvas.text(r.left, r.top, button_cells(paint.text, width), s);
      break;
    }
    case ControlKind::CheckBox:
      draw_check_box(canvas, r, paint, text, pens, theme);
      break;
    case ControlKind::Icon:
      draw_system_icon(canvas, r.left, r.top, paint.icon, pens.base, theme);
      break;
  }
  canvas.reset_clip();
  if (!theme.unicode) asciify(canvas, r);
  return r;
}

void draw_icon(Canvas& canvas, int x, int y, int width, int height,
               const IconResource& icon, const TtyTheme& theme) {
  if (width <= 0 || height <= 0 || icon.width <= 0 || icon.height <= 0) return;
  int rows = 2 * height;  // two half-cells a cell
  auto block_colour = [&](int bx, int by) {
    std::array<int, 16> count{};
    int x0 = bx * icon.width / width, x1 = (bx + 1) * icon.width / width;
    int y0 = by * icon.height / rows, y1 = (by + 1) * icon.height / rows;
    x1 = std::max(x1, x0 + 1);
    y1 = std::max(y1, y0 + 1);
    for (int py = y0; py < y1 && py < icon.height; ++py)
      for (int px = x0; px < x1 && px < icon.width; ++px)
        ++count[icon.pixels[py * icon.width + px] & 15];
    return static_cast<std::uint8_t>(
        std::max_element(count.begin(), count.end()) - count.begin());
  };
  for (int cy = 0; cy < height; ++cy) {
    for (int cx = 0; cx < width; ++cx) {
      std::uint8_t top = block_colour(cx, 2 * cy);
      std::uint8_t bottom = block_colour(cx, 2 * cy + 1);
      // Light pixels as glyphs, dark ones blank: the picture without
      // colours, and in ASCII (where there is no half block) the shape
      // that shows whatever the colours are.
      auto lit = [](std::uint8_t c) { return c == 7 || c >= 9; };
      char32_t g = lit(top) && lit(bottom) ? U'█'
                   : lit(top)              ? U'▀'
                   : lit(bottom)           ? U'▄'
                                           : U' ';
      if (!theme.unicode) g = g == U' ' ? U' ' : U'#';
      if (theme.colour && theme.unicode)
        canvas.text(x + cx, y + cy, std::u32string(U"▀"), style(top, bottom));
      else if (theme.colour)  // the upper block's colour, its shape in '#'
        canvas.text(x + cx, y + cy, std::u32string(1, g),
                    style(lit(top) ? 0 : 15, top));
      else
        canvas.text(x + cx, y + cy, std::u32string(1, g), style(7, 0));
    }
  }
}

}  // namespace w16
