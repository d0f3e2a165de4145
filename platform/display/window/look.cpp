// look.cpp: frames, captions, controls and icons in pixels.
#include "platform/display/window/look.h"

#include <algorithm>
#include <array>

namespace w16 {

namespace {

using namespace look;

// Narrows the clip of `on` for as long as it lives.
class ClipTo {
 public:
  // Takes the intersection with the clip already in force, so nested uses can only shrink the
  // drawing area, whereas set_clip alone would replace it.
  ClipTo(Pixmap& on, int left, int top, int right, int bottom)
      : on_(on), saved_(on.clip()) {
    on.set_clip(std::max<int>(left, saved_.left),
                std::max<int>(top, saved_.top),
                std::min<int>(right, saved_.right),
                std::min<int>(bottom, saved_.bottom));
  }
  // Puts the previous clip back on every way out of the scope, which lets draw_control open a
  // second, tighter clip for a label inside its own.
  ~ClipTo() { on_.set_clip(saved_); }

 private:
  // Held by reference, so the picture must outlive this object.
  Pixmap& on_;
  RECT saved_;
};

// A push button's corners are left out of its black outline, which gives
// it the rounded look of the period.
void button_outline(Pixmap& on, int l, int t, int r, int b) {
  // The right end of hline and the lower end of vline are exclusive: with l = 0 and r = 10 the top
  // line covers columns 1 to 8 and leaves 0 and 9 bare.
  on.hline(l + 1, r - 1, t, kBlack);
  on.hline(l + 1, r - 1, b - 1, kBlack);
  on.vline(l, t + 1, b - 1, kBlack);
  on.vline(r - 1, t + 1, b - 1, kBlack);
}

// A small button of the caption bar, `x` its left edge: a black line
// before it (after it, for the system menu box on the left) and a face.
void caption_box(Pixmap& on, int l, int t, bool raised) {
  on.fill(l, t, l + kCaptionBar, t + kCaptionBar, kFace);
  if (raised)
    on.edges(l, t, l + kCaptionBar, t + kCaptionBar, kWhite, kShadow, 1);
  // The second ring has the face colour as its light side, so only its shadow shows: the highlight
  // stays one pixel deep while the shadow becomes two.
  if (raised)
    on.edges(l + 1, t + 1, l + kCaptionBar - 1, t + kCaptionBar - 1, kFace,
             kShadow, 1);
}

// Draws wrapped lines from the top of `r` down. It sets no clip itself and relies on the one
// draw_control holds, which cuts a last line that only partly fits.
void draw_text_lines(Pixmap& on, const BitmapFont& font, const RECT& r,
                     const std::string& text, ControlKind kind, Pixel colour) {
  int width = r.right - r.left;
  int y = r.top;
  for (const std::string& line : break_lines(font, text, width)) {
    if (y >= r.bottom) break;
    int w = font.width(line);
    // In a control 100 pixels wide, a line of 60 starts 20 pixels in when centred and 40 pixels in
    // when set to the right.
    int x = kind == ControlKind::StaticCentre  ? r.left + (width - w) / 2
            : kind == ControlKind::StaticRight ? r.right - w
                                               : r.left;
    // A line too wide for the control starts at its left edge and is cut
    // on the right, whatever the alignment.
    if (w > width) x = r.left;
    font.draw(on, x, y, line, colour);
    y += font.height();
  }
}

}  // namespace

Pixel palette_colour(int index) {
  static constexpr std::array<Pixel, 16> kPalette = {
      rgb(0, 0, 0),      rgb(128, 0, 0),     rgb(0, 128, 0),
      rgb(128, 128, 0),  rgb(0, 0, 128),     rgb(128, 0, 128),
      rgb(0, 128, 128),  rgb(192, 192, 192), rgb(128, 128, 128),
      rgb(255, 0, 0),    rgb(0, 255, 0),     rgb(255, 255, 0),
      rgb(0, 0, 255),    rgb(255, 0, 255),   rgb(0, 255, 255),
      rgb(255, 255, 255)};
  // The mask keeps the index inside the table whatever is passed: 16 gives entry 0 again.
  return kPalette[index & 15];
}

FrameStyle frame_style(const DialogTemplate& tmpl) {
  FrameStyle s;
  // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so both must be present; a plain
  // nonzero test would take a bordered window for a captioned one.
  s.caption = (tmpl.style & WS_CAPTION) == WS_CAPTION;
  if (s.caption || (tmpl.style & (WS_DLGFRAME | DS_MODALFRAME)))
    s.frame = kDialogFrame;
  else if (tmpl.style & WS_BORDER)
    s.frame = kThinBorder;
  // Both boxes sit in the caption bar, so without a caption their style bits have no effect.
  s.system_menu = s.caption && (tmpl.style & WS_SYSMENU);
  s.minimize_box = s.caption && (tmpl.style & WS_MINIMIZEBOX);
  return s;
}

// Greedy wrapping: each round takes one run of spaces with the word after it and appends both if
// the line still fits, or else starts a new line with the word alone. If "aa bb" fits but "aa bb
// cc" does not, the result is "aa bb" and "cc".
std::vector<std::string> break_lines(const BitmapFont& font,
                                     const std::string& text, int width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t i = 0;
  auto flush = [&] {
    lines.push_back(line);
    line.clear();
  };
  while (i < text.size()) {
    // A newline ends the line even when it is empty, so "a\n\nb" gives "a", "" and "b".
    if (text[i] == '\n') {
      flush();
      ++i;
      continue;
    }
    // Carriage returns are dropped, which makes CR LF count as a single break.
    if (text[i] == '\r') {
      ++i;
      continue;
    }
    // The spaces before a word and the word itself.
    std::size_t word = i;
    while (word < text.size() && text[word] == ' ') ++word;
    std::size_t end = word;
    while (end < text.size() && text[end] != ' ' && text[end] != '\n' &&
           text[end] != '\r')
      ++end;
    std::string spaces = text.substr(i, word - i);
    std::string piece = text.substr(word, end - word);
    if (line.empty() && lines.empty()) {
      line = spaces + piece;  // the first line keeps its leading spaces
    } else if (line.empty()) {
      // At the start of a later line the spaces are thrown away, so wrapped text lines up at the
      // left.
      line = piece;
    } else if (font.width(line + spaces + piece) <= width || piece.empty()) {
      line += spaces + piece;
    } else {
      flush();
      line = piece;
    }
    // Neither a space nor a letter can leave `end` at `i`, so each round moves forward and the
    // loop ends.
    i = end;
  }
  // The last line has no newline to flush it. Empty text still gives one empty line, while a
  // single newline at the end of "a\n" adds none.
  if (!line.empty() || lines.empty()) flush();
  return lines;
}

void draw_frame(Pixmap& on, const WindowLayout& layout, const FrameStyle& style,
                const std::string& caption, bool active,
                const BitmapFont& caption_font) {
  const int w = on.width(), h = on.height();
  // The frame lies at the very edge of the picture, so a clip left by earlier drawing would cut
  // it.
  on.reset_clip();
  const int f = style.frame;
  if (f == kThinBorder) on.edges(0, 0, w, h, kBlack, kBlack, 1);
  if (f == kDialogFrame) {
    Pixel band = active ? kActiveCaption : kInactiveCaption;
    on.edges(0, 0, w, h, kBlack, kBlack, 1);
    // The four pixels of kDialogFrame are one black, two of the band colour and one black, hence
    // rings starting at 0, 1 and 3. A change of that constant needs these offsets changed too.
    on.edges(1, 1, w - 1, h - 1, band, band, 2);
    on.edges(3, 3, w - 3, h - 3, kBlack, kBlack, 1);
  }
  if (!style.caption) return;
  const int top = f;
  Pixel bar = active ? kActiveCaption : kInactiveCaption;
  Pixel ink = active ? kWhite : kBlack;
  on.fill(f, top, w - f, top + kCaptionBar, bar);
  on.hline(f, w - f, top + kCaptionBar, kBlack);
  int left = f, right = w - f;
  if (style.system_menu) {
    caption_box(on, left, top, false);
    // The bar of the system menu box, with its shadow.
    int bx = left + 3, by = top + 7;
    // The shadow goes first, one pixel right and down; the black bar then covers all but its right
    // and bottom edge, and the white fill leaves a one-pixel black rim.
    on.fill(bx + 1, by + 1, bx + 13, by + 5, kShadow);
    on.fill(bx, by, bx + 12, by + 4, kBlack);
    on.fill(bx + 1, by + 1, bx + 11, by + 3, kWhite);
    left += kCaptionBar;
    on.vline(left, top, top + kCaptionBar, kBlack);
    // `left` now stands past the box and its black line, where the room for the title begins.
    ++left;
  }
  if (style.minimize_box) {
    // The layout's rectangles share one coordinate system with the window, so taking off the
    // window's left edge gives a column on `on`.
    int bx = layout.minimize_box.left - layout.window.left;
    caption_box(on, bx, top, true);
    on.vline(bx - 1, top, top + kCaptionBar, kBlack);
    // A black triangle pointing down.
    int cx = bx + kCaptionBar / 2 - 1, cy = top + 7;
    // The rows are 7, 5, 3 and 1 pixels wide, each losing one pixel at either end.
    for (int row = 0; row < 4; ++row)
      on.hline(cx - 3 + row, cx + 4 - row, cy + row, kBlack);
    // The title's room ends before the black line; `right` is exclusive.
    right = bx - 1;
  }
  ClipTo clip(on, left, top, right, top + kCaptionBar);
  int tw = caption_font.width(caption);
  // The title is centred between the boxes, not on the whole window. With left = 23, right = 196
  // and a title of 73 pixels, x is 23 + 50 = 73. A title too wide starts at `left` and the clip
  // cuts its end.
  int x = left + std::max(0, (right - left - tw) / 2);
  int y = top + (kCaptionBar - caption_font.height()) / 2;
  caption_font.draw(on, x, y, caption, ink);
}

// Turns the control's client rectangle into picture coordinates, clips to it and draws by kind.
// Only the push button fills its whole background; the other kinds draw over what is already
// there.
void draw_control(Pixmap& on, POINT origin, const ControlPaint& paint,
                  const BitmapFont& font, const BitmapFont& bold,
                  bool pressed) {
  const int l = origin.x + paint.rect.left, t = origin.y + paint.rect.top;
  const int r = origin.x + paint.rect.right, b = origin.y + paint.rect.bottom;
  if (r <= l || b <= t) return;
  ClipTo clip(on, l, t, r, b);
  Pixel ink = pixel_of(paint.text_colour);
  // A disabled control is drawn in grey whatever text colour it asks for.
  if (!paint.enabled) ink = kGreyText;
  const RECT box{static_cast<std::int16_t>(l), static_cast<std::int16_t>(t),
                 static_cast<std::int16_t>(r), static_cast<std::int16_t>(b)};
  switch (paint.kind) {
    case ControlKind::StaticLeft:
    case ControlKind::StaticCentre:
    case ControlKind::StaticRight:
      draw_text_lines(on, font, box, paint.text, paint.kind, ink);
      break;
    case ControlKind::Icon:
      // Centres the fixed-size picture; in a smaller control the offset goes negative and the clip
      // trims the icon evenly.
      draw_system_icon(on, l + (r - l - kIconSize) / 2,
                       t + (b - t - kIconSize) / 2, paint.icon, bold);
      break;
    case ControlKind::PushButton: {
      on.fill(l, t, r, b, kFace);
      // The focused button is the default one while it has the focus.
      bool heavy = paint.is_default || paint.focused;
      button_outline(on, l, t, r, b);
      // `in` counts the black rings from the edge, so the bevel, the pressed shadow and the
      // label's clip all move inwards when the heavy ring is added.
      int in = 1;
      if (heavy) {
        on.edges(l + 1, t + 1, r - 1, b - 1, kBlack, kBlack, 1);
        in = 2;
      }
      if (pressed) {
        // A held button shows shadow on its top and left only, and its label moves one pixel right
        // and down with it.
        on.hline(l + in, r - in, t + in, kShadow);
        on.vline(l + in, t + in, b - in, kShadow);
      } else {
        on.edges(l + in, t + in, r - in, b - in, kWhite, kShadow, 2);
      }
      int tw = font.width(paint.text), th = font.height();
      int shift = pressed ? 1 : 0;
      int tx = l + (r - l - tw) / 2 + shift;
      int ty = t + (b - t - th) / 2 + shift;
      {
        // Keeps a long label and its focus rectangle off the black rings and the outer ring of the
        // bevel.
        ClipTo inner(on, l + in + 1, t + in + 1, r - in - 1, b - in - 1);
        font.draw(on, tx, ty, paint.text, ink);
        if (paint.focused) on.dotted(tx - 2, ty, tx + tw + 2, ty + th, kBlack);
      }
      break;
    }
    case ControlKind::CheckBox: {
      int bx = l, by = t + (b - t - kCheckBox) / 2;
      on.edges(bx, by, bx + kCheckBox, by + kCheckBox, kBlack, kBlack, 1);
      on.fill(bx + 1, by + 1, bx + kCheckBox - 1, by + kCheckBox - 1, kWhite);
      const int inner = kCheckBox - 2;
      if (paint.check == 1) {
        // Two diagonals cross in the 11 by 11 interior: at i = 0 they start in columns bx + 1 and
        // bx + 11, and at i = 5 both hit bx + 6.
        for (int i = 0; i < inner; ++i) {
          on.put(bx + 1 + i, by + 1 + i, kBlack);
          on.put(bx + inner - i, by + 1 + i, kBlack);
        }
      } else if (paint.check == 2) {
        // The greyed state: the box filled with a grey halftone.
        for (int y = 0; y < inner; ++y)
          for (int x = 0; x < inner; ++x)
            if ((x + y) % 2 == 0) on.put(bx + 1 + x, by + 1 + y, kShadow);
      }
      int tw = font.width(paint.text), th = font.height();
      int tx = l + kCheckBox + 4, ty = t + (b - t - th) / 2;
      font.draw(on, tx, ty, paint.text, ink);
      // The focus rectangle surrounds the text, one pixel away, and leaves out the square.
      if (paint.focused)
        on.dotted(tx - 1, ty - 1, tx + tw + 1, ty + th + 1, kBlack);
      break;
    }
  }
}

// `pixels` holds one palette index for each pixel, row by row from the top, and needs width times
// height of them. Every pixel is painted, so nothing behind the icon shows through.
void draw_icon(Pixmap& on, int x, int y, const IconResource& icon) {
  for (int row = 0; row < icon.height; ++row)
    for (int col = 0; col < icon.width; ++col)
      on.put(x + col, y + row,
             palette_colour(icon.pixels[row * icon.width + col]));
}

void draw_system_icon(Pixmap& on, int x, int y, SystemIcon icon,
                      const BitmapFont& bold) {
  if (icon == SystemIcon::None) return;
  const Pixel fill = icon == SystemIcon::Hand          ? rgb(255, 0, 0)
                     : icon == SystemIcon::Exclamation ? rgb(255, 255, 0)
                                                       : kWhite;
  for (int row = 0; row < kIconSize; ++row)
    for (int col = 0; col < kIconSize; ++col) {
      // Twice the offset from the centre, so that the shape is symmetric.
      int dx = std::abs(2 * col - (kIconSize - 1));
      int dy = std::abs(2 * row - (kIconSize - 1));
      // The stop sign is an octagon; the others are discs.
      int outer = icon == SystemIcon::Hand
                      ? std::max({dx, dy, (dx + dy) * 5 / 7}) - 30
                      : dx * dx + dy * dy - 30 * 30;
      int inner = icon == SystemIcon::Hand
                      ? std::max({dx, dy, (dx + dy) * 5 / 7}) - 27
                      : dx * dx + dy * dy - 27 * 27;
      // Pixels beyond the rim are not touched, so the background stays around the shape.
      if (outer <= 0) on.put(x + col, y + row, inner <= 0 ? fill : kBlack);
    }
  const int cx = x + kIconSize / 2;
  switch (icon) {
    case SystemIcon::Hand:
      on.fill(cx - 10, y + 13, cx + 10, y + 19, kWhite);
      break;
    case SystemIcon::Exclamation:
      // The stem is 14 rows high and the dot 4, with a gap of two rows between them.
      on.fill(cx - 2, y + 6, cx + 2, y + 20, kBlack);
      on.fill(cx - 2, y + 22, cx + 2, y + 26, kBlack);
      break;
    case SystemIcon::Question:
    case SystemIcon::Asterisk: {
      const char* mark = icon == SystemIcon::Question ? "?" : "i";
      // Centred by the measured width, since the two marks need not be equally wide.
      int mx = cx - bold.width(mark) / 2;
      int my = y + (kIconSize - bold.height()) / 2;
      for (int shift = 0; shift < 2; ++shift)  // twice over: bolder
        bold.draw(on, mx + shift, my, mark, rgb(0, 0, 255));
      break;
    }
    case SystemIcon::None:
      break;
  }
}

}  // namespace w16
