// window_screen.cpp: windows kept as pictures and composed into the desktop.
#include "platform/display/window/window_screen.h"

#include <algorithm>
#include <cstdlib>

#include "platform/user/control_style.h"

namespace w16 {

namespace {

// Turns dialog templates into pixel rectangles and paint operations into pictures. Layout converts
// dialog units with the template's font, widens number fields and keeps the window on the desktop;
// that layout then fixes the size of the window's own picture. Paint operations draw into that
// picture in client coordinates, and composing copies the finished pictures over the desktop
// colour. Each window also keeps the latest paint of its controls, which lets a held button be
// redrawn and the active window be found without a new paint from USER.
std::int16_t s16(int v) { return static_cast<std::int16_t>(v); }

bool same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right &&
         a.bottom == b.bottom;
}

// MulDiv: v * base / d, rounded half away from zero.
int mul_div(int v, int base, int d) {
  // Doubling n and adding d before the division rounds to nearest: 15 units at base 6 over 4 give
  // (180 + 4) / 8 = 23 for the exact 22.5. Integer division truncates towards zero, so negative
  // values are negated first and -15 gives -23. d must be positive.
  long n = static_cast<long>(v) * base;
  return n >= 0 ? static_cast<int>((2 * n + d) / (2 * d))
                : -static_cast<int>((-2 * n + d) / (2 * d));
}

// The icon's title under it, broken into lines as wide as its slot.
constexpr int kIconGap = 2;
constexpr int kIconTitleLines = 2;

}  // namespace

// A null and an empty font name both select the system font, so layout and drawing agree as long
// as both ask here.
const BitmapFont& WindowFonts::of(const DialogTemplate& tmpl) const {
  return tmpl.font && *tmpl.font ? *dialog : *system;
}

// Fonts are stored as they load, so a failure on the second leaves the first one set; the result
// counts only when this returns true.
bool load_window_fonts(WindowFonts* fonts, std::string* error) {
  for (FontFace face : {FontFace::Dialog, FontFace::System}) {
    std::string path = find_font_file(face);
    if (path.empty()) {
      *error =
          "no Helvetica bitmap font in /usr/share/fonts/X11/100dpi (install "
          "xfonts-100dpi)";
      return false;
    }
    auto font = BitmapFont::load(path, error);
    if (!font) return false;
    (face == FontFace::Dialog ? fonts->dialog : fonts->system) =
        std::move(font);
  }
  return true;
}

int DialogUnits::x(int units) const { return mul_div(units, base_x, 4); }
int DialogUnits::y(int units) const { return mul_div(units, base_y, 8); }

// Works in two units: positions and rows are compared in template units, while the room itself is
// in pixels, since digit widths come from the font.
std::vector<int> number_room(const DialogTemplate& tmpl, const BitmapFont& font,
                             int* widening) {
  const DialogUnits u(font);
  const int n = tmpl.control_count;
  const int digits = font.width(std::string(kNumberDigits, '0'));
  std::vector<int> shift(n, 0), grow(n, 0);
  auto rows_meet = [&](const ControlTemplate& a, const ControlTemplate& b) {
    // Rows are half-open, so a control that starts exactly where another ends does not share a row
    // with it.
    return a.y < b.y + b.cy && b.y < a.y + a.cy;
  };
  for (int i = 0; i < n; ++i) {
    const ControlTemplate& field = tmpl.controls[i];
    if (!shows_number(field)) continue;
    // Only a field too narrow for the digits grows; one that already holds them leaves the layout
    // alone.
    const int extra = digits - u.x(field.cx);
    if (extra <= 0) continue;
    grow[i] = std::max(grow[i], extra);
    for (int j = 0; j < n; ++j) {
      const ControlTemplate& c = tmpl.controls[j];
      // The maximum is taken, not the sum, so a label beside two count fields stacked in one
      // column moves over once.
      if (j != i && c.x >= field.x + field.cx && rows_meet(c, field))
        shift[j] = std::max(shift[j], extra);
    }
  }
  *widening = 0;
  for (int j = 0; j < n; ++j)
    *widening = std::max(*widening, shift[j] + grow[j]);
  // A control in other rows that stood in the middle stays in the middle.
  for (int j = 0; j<n&& * widening> 0; ++j) {
    const ControlTemplate& c = tmpl.controls[j];
    if (shift[j] || grow[j]) continue;
    bool beside_a_field = false;
    for (int i = 0; i < n; ++i)
      beside_a_field |= grow[i] > 0 && rows_meet(c, tmpl.controls[i]);
    // This compares doubled centres to stay in integers, so 8 means within 4 units of the middle.
    // A button 2.5 units off gives 5 and counts as centred; with a widening of 27 pixels it moves
    // right by 13.
    if (!beside_a_field && std::abs(2 * c.x + c.cx - tmpl.cx) <= 8)
      shift[j] = *widening / 2;
  }
  // The field itself keeps its place and takes the room: its entry holds
  // how much wider it is, as a negative number.
  for (int j = 0; j < n; ++j)
    if (grow[j]) shift[j] = -grow[j];
  return shift;
}

// The window rectangle and the client rectangle are in desktop coordinates, the control rectangles
// relative to the client area.
WindowLayout pixel_layout(const DialogTemplate& tmpl, const RECT* owner_client,
                          int screen_width, int screen_height,
                          const BitmapFont& font) {
  const FrameStyle style = frame_style(tmpl);
  const DialogUnits u(font);
  const int f = style.frame;
  const int top_extra = f + (style.caption ? kCaptionHeight : 0);
  int widening = 0;
  const std::vector<int> room = number_room(tmpl, font, &widening);
  // For 252x134 units in a font of 6x12 pixels, the client area is 378x201; a frame of 4 and a
  // caption of 19 make the window 386x228.
  const int w = u.x(tmpl.cx) + widening + 2 * f;
  const int h = u.y(tmpl.cy) + top_extra + f;
  int x, y;
  if (owner_client) {
    // The template position places the window's outer corner, frame included, not its client area.
    x = owner_client->left + u.x(tmpl.x);
    y = owner_client->top + u.y(tmpl.y);
  } else {
    x = (screen_width - w) / 2;
    y = (screen_height - h) / 2;
  }
  // A window that would cross the desktop's edge is moved in, to stand a
  // margin clear of it where the desktop has room.
  auto onto = [](int at, int size, int screen) {
    // The far edge is handled first and the near edge last, so a window larger than the desktop
    // keeps its top-left corner visible. A size of 386 on a desktop of 200 first gives -194, then
    // 0; a size of 636 on 640 gives -4, then 2, which splits the little room evenly.
    if (at + size > screen) at = screen - size - kDesktopMargin;
    if (at < 0) at = std::min(kDesktopMargin, std::max(0, screen - size) / 2);
    return at;
  };
  x = onto(x, w, screen_width);
  y = onto(y, h, screen_height);

  WindowLayout out{};
  out.window = {s16(x), s16(y), s16(x + w), s16(y + h)};
  out.client = {s16(x + f), s16(y + top_extra), s16(x + w - f), s16(y + h - f)};
  if (style.minimize_box)
    out.minimize_box = {s16(x + w - f - kCaptionBar), s16(y + f),
                        s16(x + w - f), s16(y + f + kCaptionBar)};
  for (int i = 0; i < tmpl.control_count; ++i) {
    const ControlTemplate& c = tmpl.controls[i];
    // A positive entry of room moves the control, a negative one widens it; the two max calls pick
    // out whichever applies.
    int left = u.x(c.x) + std::max(0, room[i]), top = u.y(c.y);
    int width = u.x(c.cx) + std::max(0, -room[i]);
    out.controls.push_back(
        {s16(left), s16(top), s16(left + width), s16(top + u.y(c.cy))});
  }
  return out;
}

WindowScreen::WindowScreen(int width, int height, const WindowFonts& fonts)
    : width_(std::max(1, width)), height_(std::max(1, height)), fonts_(fonts) {
  picture_.resize(width_, height_, look::kDesktop);
}

// Window pictures and layouts stay as they are here; only the desktop picture is renewed. Sizes
// below 1 are raised to 1, as in the constructor.
void WindowScreen::resize(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  picture_.resize(width_, height_, look::kDesktop);
  touch();
}

WindowLayout WindowScreen::layout(const DialogTemplate& tmpl,
                                  const RECT* owner_client) {
  return pixel_layout(tmpl, owner_client, width_, height_, fonts_.of(tmpl));
}

// This is the plain unit conversion: it leaves out the extra room that layout gives to number
// fields.
RECT WindowScreen::map_dialog_rect(const DialogTemplate& tmpl,
                                   const RECT& units) {
  const DialogUnits u(fonts_.of(tmpl));
  return {s16(u.x(units.left)), s16(u.y(units.top)), s16(u.x(units.right)),
          s16(u.y(units.bottom))};
}

RECT WindowScreen::icon_slot_rect(int slot) const {
  int left = slot * kIconSlotWidth;
  int bottom = height_ - 2;
  // The slot is measured upwards from the bottom, with room for the icon, the gap and two title
  // lines; on a very low desktop the top stops at 0.
  int top =
      bottom - kIconSize - kIconGap - kIconTitleLines * fonts_.dialog->height();
  return RECT{s16(left), s16(std::max(0, top)), s16(left + kIconSlotWidth),
              s16(bottom)};
}

// Every window record is created as a WindowShown, which is what makes the static_casts from Shown
// in this class valid.
std::unique_ptr<DrawingDisplay::Shown> WindowScreen::make_shown() {
  return std::make_unique<WindowShown>();
}

void WindowScreen::placed(Shown& shown, const TopLevel& top) {
  WindowShown& window = static_cast<WindowShown&>(shown);
  int w = top.layout.window.right - top.layout.window.left;
  int h = top.layout.window.bottom - top.layout.window.top;
  // A window that only moves keeps its pixels. A new size makes the picture and the recorded
  // control positions stale, so both go, and the window stays undrawn until it is cleared for
  // painting again.
  if (window.pixels.width() != w || window.pixels.height() != h) {
    window.pixels.resize(w, h, look::kFace);
    window.controls.clear();
    window.painted = false;
  }
  // Without a template the style and font from an earlier call stay in force.
  if (top.tmpl) {
    window.style = frame_style(*top.tmpl);
    window.font = &fonts_.of(*top.tmpl);
  }
  if (!window.font) window.font = fonts_.system.get();
}

void WindowScreen::clear(Shown& shown) {
  // From here on compose_window shows the window.
  static_cast<WindowShown&>(shown).painted = true;
  Pixmap& pixels = static_cast<WindowShown&>(shown).pixels;
  pixels.reset_clip();
  pixels.fill(0, 0, pixels.width(), pixels.height(), look::kFace);
}

void WindowScreen::draw_control_of(WindowShown& shown,
                                   const ControlPaint& paint) {
  // The picture starts at the window's corner, so client coordinates are shifted by the frame and
  // caption.
  const POINT origin{s16(shown.layout.client.left - shown.layout.window.left),
                     s16(shown.layout.client.top - shown.layout.window.top)};
  // The press target is held in desktop coordinates, so the control's rectangle is converted
  // before the two are compared.
  const RECT screen{s16(shown.layout.client.left + paint.rect.left),
                    s16(shown.layout.client.top + paint.rect.top),
                    s16(shown.layout.client.left + paint.rect.right),
                    s16(shown.layout.client.top + paint.rect.bottom)};
  bool pressed = press().held && press().inside &&
                 press().window == shown.handle &&
                 paint.kind == ControlKind::PushButton && paint.enabled &&
                 same(press().target, screen);
  Pixmap& on = shown.pixels;
  // The clip keeps a control that reaches past the client area from drawing over the frame and
  // caption.
  on.set_clip(origin.x, origin.y,
              shown.layout.client.right - shown.layout.window.left,
              shown.layout.client.bottom - shown.layout.window.top);
  draw_control(on, origin, paint, *shown.font, *fonts_.system, pressed);
  on.reset_clip();
}

void WindowScreen::draw(Shown& base, const PaintOp& op) {
  using Op = PaintOp;
  WindowShown& shown = static_cast<WindowShown&>(base);
  Pixmap& on = shown.pixels;
  const int ox = shown.layout.client.left - shown.layout.window.left;
  const int oy = shown.layout.client.top - shown.layout.window.top;
  auto clip_client = [&] {
    on.set_clip(ox, oy, shown.layout.client.right - shown.layout.window.left,
                shown.layout.client.bottom - shown.layout.window.top);
  };
  switch (op.kind) {
    case Op::Kind::Window:
      // The face; frame and caption are drawn when the desktop is composed,
      // in the colours of the focus at that moment.
      on.reset_clip();
      // A face colour of 0 means none was given and selects the default face.
      on.fill(0, 0, on.width(), on.height(),
              op.window.face ? pixel_of(op.window.face) : look::kFace);
      break;
    case Op::Kind::Control:
      // The record is what press_changed redraws from, and its keys tell active() which controls
      // belong to this window.
      shown.controls[op.control.control] = op.control;
      draw_control_of(shown, op.control);
      break;
    case Op::Kind::Fill:
      clip_client();
      on.fill(ox + op.rect.left, oy + op.rect.top, ox + op.rect.right,
              oy + op.rect.bottom, pixel_of(op.a));
      break;
    case Op::Kind::Text: {
      clip_client();
      // Text is written on its background, as an opaque device context
      // writes it.
      int x = ox + op.rect.left, y = oy + op.rect.top;
      on.fill(x, y, x + shown.font->width(op.text), y + shown.font->height(),
              pixel_of(op.b));
      shown.font->draw(on, x, y, op.text, pixel_of(op.a));
      break;
    }
    case Op::Kind::Frame:
      clip_client();
      on.edges(ox + op.rect.left, oy + op.rect.top, ox + op.rect.right,
               oy + op.rect.bottom, pixel_of(op.a), pixel_of(op.b), 1);
      break;
  }
  on.reset_clip();
}

void WindowScreen::compose_desktop() {
  picture_.reset_clip();
  picture_.fill(0, 0, width_, height_, look::kDesktop);
}

void WindowScreen::compose_icon(const Shown& shown, const RECT& slot) {
  int x = slot.left + (kIconSlotWidth - kIconSize) / 2;
  if (shown.icon) draw_icon(picture_, x, slot.top, *shown.icon);
  const BitmapFont& font = *fonts_.dialog;
  // The clip is set after the icon is drawn and cuts off title lines that do not fit the slot.
  picture_.set_clip(slot.left, slot.top, slot.right, slot.bottom);
  int ty = slot.top + kIconSize + kIconGap;
  for (const std::string& line :
       break_lines(font, shown.caption, kIconSlotWidth - 4)) {
    // A single word wider than the slot starts at its left edge, so its beginning stays readable.
    int tx = slot.left + std::max(0, (kIconSlotWidth - font.width(line)) / 2);
    font.draw(picture_, tx, ty, line, look::kWhite);
    ty += font.height();
  }
  picture_.reset_clip();
}

void WindowScreen::compose_window(Shown& base) {
  WindowShown& shown = static_cast<WindowShown&>(base);
  if (!shown.painted) return;
  // The frame is drawn again into the window's picture at each composition, so a change of focus
  // recolours the caption without USER painting the window.
  draw_frame(shown.pixels, shown.layout, shown.style, shown.caption,
             active(shown), *fonts_.system);
  picture_.blit(shown.pixels, shown.layout.window.left,
                shown.layout.window.top);
}

std::string WindowScreen::active_caption() {
  compose_if_dirty();  // the controls of each window are known from its paint
  for (HWND window : order()) {
    const WindowShown* shown = find_shown(window);
    if (shown && active(*shown)) return shown->caption;
  }
  return "";
}

const IconResource* WindowScreen::class_icon() {
  for (HWND window : order()) {
    const Shown* shown = find(window);
    if (shown && shown->icon) return shown->icon;
  }
  return nullptr;
}

const Pixmap& WindowScreen::picture() {
  compose_if_dirty();
  return picture_;
}

// Redraws the button from its last recorded paint; draw_control_of reads the current press state
// and so draws it in or out.
void WindowScreen::press_changed() {
  WindowShown* shown = find_shown(press().window);
  if (!shown || shown->iconic) return;
  rasterise(*shown);  // what is recorded goes first
  for (const auto& [control, paint] : shown->controls) {
    RECT screen{s16(shown->layout.client.left + paint.rect.left),
                s16(shown->layout.client.top + paint.rect.top),
                s16(shown->layout.client.left + paint.rect.right),
                s16(shown->layout.client.top + paint.rect.bottom)};
    if (paint.kind == ControlKind::PushButton && same(screen, press().target)) {
      draw_control_of(*shown, paint);
      // The window's picture has changed, but the desktop shows it only after the next
      // composition.
      touch();
    }
  }
}

}  // namespace w16
