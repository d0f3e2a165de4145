// paint.cpp: the small GDI (device contexts, brushes, fill, text, frames)
// and the default painting of dialogs and iconic windows.
#include <algorithm>
#include <cstring>

#include "platform/user/control_style.h"
#include "platform/user/user.h"
#include "platform/user/user_state.h"

namespace w16::user {

namespace {

// Keeps brushes and device contexts as numbered entries in the shared State, and paints dialogs
// and iconic windows through the display. A handle is its entry's index plus one, which leaves 0
// to mean none. Drawing calls resolve the DC, find the top-level window under it, shift the
// coordinates by a control's position and pass the result to screen(). The two paint functions can
// also send messages to the window's handler, which may destroy windows or take more DCs, so they
// look handles up again afterwards.
constexpr COLORREF kFace = RGB(192, 192, 192);
constexpr COLORREF kText = RGB(0, 0, 0);
constexpr HBRUSH kNullBrush = NULL_BRUSH + 1;

// Must run before anything reads or adds brushes: it fills the table only while it is empty, so a
// brush pushed first would take handle 1 and keep the stock brushes out for good.
void ensure_stock() {
  State& s = state();
  if (!s.brushes.empty()) return;
  // Handles 1..6 are the stock brushes, in GetStockObject's order.
  s.brushes = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128),
               RGB(64, 64, 64),    RGB(0, 0, 0),       0};
}

// Gives nullptr for 0, an out-of-range handle, a released DC and a DC whose window has died. The
// pointer goes stale when GetDC grows the table, so look it up again after a call that may do
// that.
State::Dc* dc_of(HDC dc) {
  State& s = state();
  if (dc == 0 || dc > s.dcs.size()) return nullptr;
  State::Dc* d = &s.dcs[dc - 1];
  return get(d->window) ? d : nullptr;
}

// The top-level window that a DC draws on and the offset of the DC's
// window in that window's client area.
Window* target(State::Dc* d, int* dx, int* dy) {
  *dx = *dy = 0;
  Window* w = get(d->window);
  if (w && !w->top_level) {
    *dx = w->rect.left;
    *dy = w->rect.top;
    w = get(w->owner);
  }
  return w;
}

// The sums are done in int and narrowed back to RECT's 16-bit fields. A left of 5 in a control 40
// from the dialog's left edge becomes 45.
RECT shifted(const RECT& r, int dx, int dy) {
  return {static_cast<std::int16_t>(r.left + dx),
          static_cast<std::int16_t>(r.top + dy),
          static_cast<std::int16_t>(r.right + dx),
          static_cast<std::int16_t>(r.bottom + dy)};
}

// True only for a brush with a colour to paint: 0, the null brush and handles past the table's end
// are refused.
bool real_brush(HBRUSH brush) {
  ensure_stock();
  return brush != 0 && brush != kNullBrush && brush <= state().brushes.size();
}

}  // namespace

SystemIcon system_icon_named(const std::string& name) {
  if (name == "HAND") return SystemIcon::Hand;
  if (name == "QUESTION") return SystemIcon::Question;
  if (name == "EXCLAMATION") return SystemIcon::Exclamation;
  if (name == "ASTERISK") return SystemIcon::Asterisk;
  return SystemIcon::None;
}

// Falls back to the dialog face colour for whatever real_brush refuses, so callers that must not
// paint with the null brush have to test that themselves.
COLORREF brush_colour(HBRUSH brush) {
  ensure_stock();
  return real_brush(brush) ? state().brushes[brush - 1] : kFace;
}

void default_paint(Window* w) {
  HWND h = w->handle;
  Display& d = screen();
  d.begin_paint(h);
  WindowPaint wp{};
  wp.caption = w->text;
  // WS_CAPTION consists of two bits, the border and the dialog frame, so the whole mask is
  // compared; a window with just one of them has a border but no caption.
  wp.has_caption = (w->style & WS_CAPTION) == WS_CAPTION;
  wp.has_border = (w->style & (WS_BORDER | WS_DLGFRAME | DS_MODALFRAME)) != 0;
  wp.has_minimize_box = wp.has_caption && (w->style & WS_MINIMIZEBOX);
  wp.active = is_descendant(state().focus, h);
  wp.face = kFace;
  d.paint_window(h, wp);
  // The default push button is the focused one while a push button has
  // the focus, else the template's: the default border moves with the
  // focus, as the dialog manager moves it.
  HWND default_button = 0;
  if (Window* f = get(state().focus);
      f && f->owner == h && !f->top_level &&
      control_kind(f->kind, f->style) == ControlKind::PushButton) {
    default_button = f->handle;
  } else {
    // Without a focused push button of this dialog, the first control in template order with the
    // default style gets the border.
    for (HWND c : w->controls) {
      Window* cw = get(c);
      if (cw && is_default_button(cw->kind, cw->style)) {
        default_button = c;
        break;
      }
    }
  }
  HDC dc = GetDC(h);
  // Iterates over a copy, because the WM_CTLCOLOR handler may change the window's own list during
  // the loop.
  std::vector<HWND> controls = w->controls;
  for (HWND c : controls) {
    Window* cw = get(c);
    if (!cw || !cw->visible) continue;
    // The controls share one DC, so its colours are reset for each; otherwise a colour set for one
    // control would carry over to the next.
    if (State::Dc* dcs = dc_of(dc)) {
      dcs->text = kText;
      dcs->back = kFace;
    }
    WORD kind =
        cw->kind == ControlClass::Static ? CTLCOLOR_STATIC : CTLCOLOR_BTN;
    // The handler may set the text colour on the DC and returns the background brush; 0 means the
    // default face colour.
    auto brush = static_cast<HBRUSH>(
        SendMessage(h, WM_CTLCOLOR, dc, MAKELPARAM(c, kind)));
    // The DC needs no ReleaseDC on this path: GetDC treats an entry whose window is dead as free.
    if (!get(h)) return;  // the handler destroyed its own window
    cw = get(c);
    if (!cw) continue;
    COLORREF back = brush ? brush_colour(brush) : kFace;
    // With the null brush nothing is filled, yet `back` is still the face colour.
    if (!brush || real_brush(brush)) d.fill(h, cw->rect, back);
    ControlPaint cp{};
    cp.control = c;
    cp.kind = control_kind(cw->kind, cw->style);
    cp.rect = cw->rect;
    cp.text = cw->text;
    // An icon control's text is the icon's name, so it is cleared to keep it from being drawn as a
    // caption.
    if (cp.kind == ControlKind::Icon) {
      cp.icon = system_icon_named(cw->text);
      cp.text.clear();
    }
    cp.check = cw->check;
    // A disabled dialog (under its notice) is drawn as it was; only its
    // caption shows it inactive.
    cp.enabled = cw->enabled;
    cp.focused = state().focus == c;
    cp.is_default = c == default_button;
    // Looked up anew, since a GetDC in the handler may have moved the table. The text colour comes
    // from the DC, the background from the returned brush.
    State::Dc* dcs = dc_of(dc);
    cp.text_colour = dcs ? dcs->text : kText;
    cp.back_colour = back;
    d.paint_control(h, cp);
  }
  ReleaseDC(h, dc);
  d.end_paint(h);
}

void paint_iconic(Window* w) {
  HWND h = w->handle;
  const IconResource* icon = class_icon_of(w);
  // Only a window with a class icon is asked to erase its background, and that handler may destroy
  // it.
  if (w->class_icon) {
    HDC dc = GetDC(h);
    SendMessage(h, WM_ICONERASEBKGND, dc, 0);
    ReleaseDC(h, dc);
    if (!get(h)) return;
  }
  screen().paint_icon(h, icon);
}

}  // namespace w16::user

using namespace w16::user;

// ---- GetDC, ReleaseDC -------------------------------------------------------
HDC GetDC(HWND window) {
  State& s = state();
  if (!get(window)) return 0;
  // Reuses the first entry that is released or whose window is dead, with fresh black on light
  // grey colours, before growing the table.
  for (std::size_t i = 0; i < s.dcs.size(); ++i) {
    if (!get(s.dcs[i].window)) {
      s.dcs[i] = State::Dc{window, RGB(0, 0, 0), RGB(192, 192, 192)};
      return static_cast<HDC>(i + 1);
    }
  }
  // Keeps handles within 16 bits: the highest one given out is 0xFFFE.
  if (s.dcs.size() >= 0xFFFE) return 0;
  s.dcs.push_back(State::Dc{window, RGB(0, 0, 0), RGB(192, 192, 192)});
  return static_cast<HDC>(s.dcs.size());
}

int ReleaseDC(HWND window, HDC dc) {
  State::Dc* d = dc_of(dc);
  // A second release also returns 0, because the first one cleared the entry's window.
  if (!d || d->window != window) return 0;
  d->window = 0;
  return 1;
}

// ---- GetClientRect, GetWindowRect, MapDialogRect ----------------------------
void GetClientRect(HWND window, RECT* rect) {
  if (!rect) return;
  *rect = RECT{0, 0, 0, 0};
  Window* w = get(window);
  if (!w) return;
  // Only the size is kept, as client coordinates start at 0: edges at 10 and 210 give a right of
  // 200.
  const RECT& r = w->top_level ? w->layout.client : w->rect;
  *rect = RECT{0, 0, static_cast<std::int16_t>(r.right - r.left),
               static_cast<std::int16_t>(r.bottom - r.top)};
}

void GetWindowRect(HWND window, RECT* rect) {
  if (!rect) return;
  *rect = RECT{0, 0, 0, 0};
  Window* w = get(window);
  if (!w) return;
  // A control's rect is relative to its dialog's client area, so that area's origin is added. A
  // control without a live dialog keeps the zero rect.
  if (w->top_level) {
    *rect = w->layout.window;
  } else if (Window* d = get(w->owner)) {
    *rect = shifted(w->rect, d->layout.client.left, d->layout.client.top);
  }
}

BOOL MapDialogRect(HWND dialog, RECT* rect) {
  // A control's handle serves as well as its dialog's, but the window must come from a template.
  Window* w = top_of(dialog);
  if (!w || !rect || !w->tmpl) return FALSE;
  *rect = screen().map_dialog_rect(*w->tmpl, *rect);
  return TRUE;
}

// ---- FillRect, FrameEdges, TextOut ------------------------------------------
int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  State::Dc* d = dc_of(dc);
  if (!d || !rect) return 0;
  if (!real_brush(brush)) return 1;  // the null brush paints nothing
  int dx, dy;
  Window* w = target(d, &dx, &dy);
  if (!w) return 0;
  screen().fill(w->handle, shifted(*rect, dx, dy), brush_colour(brush));
  return 1;
}

void FrameEdges(HDC dc, const RECT* rect, HBRUSH light, HBRUSH dark) {
  State::Dc* d = dc_of(dc);
  if (!d || !rect) return;
  int dx, dy;
  Window* w = target(d, &dx, &dy);
  if (!w) return;
  // Unlike FillRect, a null brush here draws its edges in the face colour, through brush_colour's
  // fallback.
  screen().frame(w->handle, shifted(*rect, dx, dy), brush_colour(light),
                 brush_colour(dark));
}

BOOL TextOut(HDC dc, int x, int y, const char* text, int count) {
  State::Dc* d = dc_of(dc);
  if (!d || !text || count < 0) return FALSE;
  int dx, dy;
  Window* w = target(d, &dx, &dy);
  if (!w) return FALSE;
  // Stops at the terminator or at `count`, whichever comes first, so a count larger than the
  // string is harmless.
  screen().text(w->handle, x + dx, y + dy,
                std::string(text, strnlen(text, count)), d->text, d->back);
  return TRUE;
}

// ---- SetTextColor, SetBkColor -----------------------------------------------
COLORREF SetTextColor(HDC dc, COLORREF colour) {
  State::Dc* d = dc_of(dc);
  if (!d) return 0;
  COLORREF old = d->text;
  d->text = colour;
  return old;
}

COLORREF SetBkColor(HDC dc, COLORREF colour) {
  State::Dc* d = dc_of(dc);
  if (!d) return 0;
  COLORREF old = d->back;
  d->back = colour;
  return old;
}

// ---- CreateSolidBrush, GetStockObject, DeleteObject -------------------------
HBRUSH CreateSolidBrush(COLORREF colour) {
  ensure_stock();
  State& s = state();
  // The most recently deleted handle is reused first. The first brush created gets 7, after the
  // six stock ones; once deleted, 7 is the next handle given out.
  if (!s.free_brushes.empty()) {
    HBRUSH b = s.free_brushes.back();
    s.free_brushes.pop_back();
    s.brushes[b - 1] = colour;
    return b;
  }
  if (s.brushes.size() >= 0xFFFE) return 0;
  s.brushes.push_back(colour);
  return static_cast<HBRUSH>(s.brushes.size());
}

HGDIOBJ GetStockObject(int object) {
  ensure_stock();
  if (object < WHITE_BRUSH || object > NULL_BRUSH) return 0;
  return static_cast<HGDIOBJ>(object + 1);
}

BOOL DeleteObject(HGDIOBJ object) {
  ensure_stock();
  State& s = state();
  // Stock objects are never deleted. A deleted brush's handle is handed
  // out again, so a program that makes and frees brushes as it paints
  // never runs out of handles.
  if (object <= NULL_BRUSH + 1 || object > s.brushes.size()) return FALSE;
  // A handle listed twice as free would later be given to two brushes, which would then share one
  // colour entry.
  if (std::find(s.free_brushes.begin(), s.free_brushes.end(), object) !=
      s.free_brushes.end()) {
    return FALSE;
  }
  s.free_brushes.push_back(object);
  return TRUE;
}
