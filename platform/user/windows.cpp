// windows.cpp: visibility, enabling, focus, text, minimising, class words
// and the inspection calls of user.h, over the window table.
#include <algorithm>
#include <cstring>

#include "platform/user/user.h"
#include "platform/user/user_state.h"
#include "platform/user/window_log.h"

namespace w16::user {

void invalidate(HWND window) {
  Window* w = top_of(window);
  if (w) w->invalid = true;
}

void log_show(Window* w) {
  std::vector<std::string> statics;
  for (HWND c : w->controls) {
    Window* cw = get(c);
    // An icon's text names the icon: it is no text that the window shows.
    if (cw && cw->kind == ControlClass::Static &&
        control_kind(cw->kind, cw->style) != ControlKind::Icon) {
      statics.push_back(cw->text);
    }
  }
  append_window_log(format_show_line(w->template_name, w->text, statics));
  w->logged = true;
  screen().window_shown(w->tmpl && w->tmpl->notice, w->text, statics);
}

void log_hide(Window* w) {
  append_window_log(format_hide_line(w->template_name));
  w->logged = false;
}

// Brings the log and the display up to date with which windows can be seen.
void notify_windows_changed() {
  State& s = state();
  std::vector<Display::TopLevel> shown;
  for (HWND h : s.z_order) {
    Window* w = get(h);
    if (!w) continue;
    bool visible = is_shown(w);
    if (visible && !w->logged) log_show(w);
    if (!visible && w->logged) log_hide(w);
    if (visible)
      shown.push_back({h, w->layout, w->iconic, class_icon_of(w), w->tmpl});
  }
  screen().windows_changed(shown);
}

void set_focus_to(HWND window) {
  State& s = state();
  if (s.focus == window) return;
  HWND old = s.focus;
  s.focus = window;
  if (Window* t = top_of(window)) {
    if (t->handle != window) t->last_focus = window;
    t->invalid = true;
  }
  if (Window* o = top_of(old)) o->invalid = true;
  screen().focus_changed(window);
  if (get(old)) SendMessage(old, WM_KILLFOCUS, window, 0);
  if (get(window)) SendMessage(window, WM_SETFOCUS, old, 0);
}

// The window to take the focus when `gone` (a top-level window) loses it.
static HWND focus_after(Window* gone) {
  State& s = state();
  auto focus_in = [](const Window* w) {
    return get(w->last_focus) && !w->iconic ? w->last_focus : w->handle;
  };
  for (Window* o = get(gone->owner); o; o = get(o->owner)) {
    if (is_shown(o) && o->enabled) return focus_in(o);
  }
  for (auto it = s.z_order.rbegin(); it != s.z_order.rend(); ++it) {
    Window* w = get(*it);
    if (w && w != gone && is_shown(w) && w->enabled) return focus_in(w);
  }
  return 0;
}

void destroy_window(Window* w) {
  State& s = state();
  if (!w || !w->alive) return;
  HWND h = w->handle;
  if (!w->top_level) {
    // A control alone: take it out of its dialog.
    if (Window* d = get(w->owner)) {
      auto& c = d->controls;
      c.erase(std::remove(c.begin(), c.end(), h), c.end());
      d->invalid = true;
    }
    if (s.focus == h) set_focus_to(w->owner);
    w->alive = false;
    return;
  }
  // Owned windows go first, as their owner's life bounds theirs.
  for (HWND z : std::vector<HWND>(s.z_order)) {
    Window* o = get(z);
    if (o && o->owner == h) destroy_window(o);
  }
  if (!w->alive) return;  // destroyed again from a WM_DESTROY handler
  SendMessage(h, WM_DESTROY, 0, 0);
  if (!w->alive) return;
  bool had_focus = s.focus == h || is_descendant(s.focus, h);
  HWND next_focus = had_focus ? focus_after(w) : 0;
  if (w->logged) log_hide(w);
  for (HWND c : w->controls) {
    if (Window* cw = get(c)) cw->alive = false;
  }
  w->alive = false;
  s.z_order.erase(std::remove(s.z_order.begin(), s.z_order.end(), h),
                  s.z_order.end());
  s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(),
                                [h](const Timer& t) { return t.window == h; }),
                 s.timers.end());
  screen().window_destroyed(h);
  if (had_focus) set_focus_to(get(next_focus) ? next_focus : 0);
  notify_windows_changed();
}

void minimize(Window* w) {
  if (w->iconic) return;
  State& s = state();
  HWND h = w->handle;
  // A window never painted yet has shown no caption: it is painted first,
  // so that its icon has its title.
  if (w->painted_us == 0) {
    UpdateWindow(h);
    w = get(h);
    if (!w || w->iconic) return;
  }
  w->iconic = true;
  // The windows it owns that can be seen now go with it; one made while it
  // is iconic is shown as usual, so that no notice waits unseen.
  for (HWND z : s.z_order) {
    Window* o = get(z);
    if (o && z != h && is_descendant(z, h) && is_shown(o)) {
      o->hidden_by_owner = true;
    }
  }
  // The focus, in its controls or in a window it owns, goes to the iconic
  // window until the restore gives it back.
  w->focus_at_minimize = 0;
  if (is_descendant(s.focus, h)) {
    w->focus_at_minimize = s.focus;
    if (s.focus != h) set_focus_to(h);
  }
  w->invalid = true;
  notify_windows_changed();
  SendMessage(h, WM_SIZE, SIZE_MINIMIZED, 0);
}

namespace {

bool takes_focus_now(HWND window) {
  Window* f = get(window);
  Window* t = top_of(window);
  return f && t && is_shown(f) && f->enabled && t->enabled && !t->iconic;
}

}  // namespace

void restore(Window* w) {
  if (!w->iconic) return;
  State& s = state();
  w->iconic = false;
  HWND h = w->handle;
  for (HWND z : s.z_order) {
    if (!is_descendant(z, h)) continue;
    if (Window* o = get(z)) o->hidden_by_owner = false;
    invalidate(z);
  }
  // WM_SIZE comes before the owned windows reappear (and are logged), so
  // that what they show on their return is what the handler brought up to
  // date.
  RECT r{};
  GetClientRect(h, &r);
  SendMessage(
      h, WM_SIZE, SIZE_RESTORED,
      MAKELPARAM(static_cast<WORD>(r.right), static_cast<WORD>(r.bottom)));
  notify_windows_changed();
  w = get(h);
  if (!w) return;
  // The focus goes back to the control that had it at the minimise, unless
  // something else took it meanwhile (a notice that is still up).
  if (s.focus == h || s.focus == 0 || !is_shown(get(s.focus))) {
    HWND back = w->focus_at_minimize;
    if (!takes_focus_now(back)) back = w->last_focus;
    if (!takes_focus_now(back) || !is_descendant(back, h)) back = h;
    set_focus_to(back);
  }
  w->focus_at_minimize = 0;
}

}  // namespace w16::user

using namespace w16::user;

// ---- IsWindow, IsWindowVisible, IsWindowEnabled, IsIconic -------------------
BOOL IsWindow(HWND window) { return get(window) ? TRUE : FALSE; }

BOOL IsWindowVisible(HWND window) {
  return is_shown(get(window)) ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND window) {
  Window* w = get(window);
  return w && w->enabled ? TRUE : FALSE;
}

BOOL IsIconic(HWND window) {
  Window* w = get(window);
  return w && w->iconic ? TRUE : FALSE;
}

// ---- EnableWindow -----------------------------------------------------------
BOOL EnableWindow(HWND window, BOOL enable) {
  Window* w = get(window);
  if (!w) return 0;
  BOOL was_disabled = w->enabled ? FALSE : TRUE;
  bool now = enable != 0;
  if (w->enabled != now) {
    w->enabled = now;
    invalidate(window);
    SendMessage(window, WM_ENABLE, now ? 1 : 0, 0);
  }
  return was_disabled;
}

// ---- ShowWindow -------------------------------------------------------------
BOOL ShowWindow(HWND window, int command) {
  Window* w = get(window);
  if (!w) return 0;
  BOOL was_visible = w->visible ? TRUE : FALSE;
  switch (command) {
    case SW_HIDE:
      if (w->visible) {
        w->visible = false;
        if (!w->top_level) invalidate(window);
        if (w->top_level && (w->handle == state().focus ||
                             is_descendant(state().focus, w->handle))) {
          HWND next = focus_after(w);
          set_focus_to(get(next) ? next : 0);
        }
      }
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
      w->visible = true;
      if (w->top_level) minimize(w);
      break;
    case SW_RESTORE:
      w->visible = true;
      if (w->top_level) restore(w);
      invalidate(window);
      break;
    default:  // SW_SHOW, SW_SHOWNORMAL
      if (!w->visible) {
        w->visible = true;
        invalidate(window);
      }
      if (command == SW_SHOWNORMAL && w->top_level) restore(w);
      break;
  }
  if (w->alive && w->top_level) notify_windows_changed();
  return was_visible;
}

// ---- SetFocus, GetFocus, GetParent ------------------------------------------
HWND SetFocus(HWND window) {
  HWND old = state().focus;
  if (window != 0 && !get(window)) return 0;
  set_focus_to(window);
  return old;
}

HWND GetFocus() { return state().focus; }

HWND GetParent(HWND window) {
  Window* w = get(window);
  return w ? w->owner : 0;
}

// ---- SetWindowText, GetWindowText -------------------------------------------
void SetWindowText(HWND window, const char* text) {
  Window* w = get(window);
  if (!w) return;
  std::string t = text ? text : "";
  if (w->text != t) {
    w->text = std::move(t);
    invalidate(window);
  }
}

int GetWindowText(HWND window, char* buffer, int size) {
  Window* w = get(window);
  if (!w || !buffer || size <= 0) return 0;
  int n = std::min<int>(static_cast<int>(w->text.size()), size - 1);
  std::memcpy(buffer, w->text.data(), n);
  buffer[n] = '\0';
  return n;
}

// ---- InvalidateRect, UpdateWindow -------------------------------------------
void InvalidateRect(HWND window, const RECT*, BOOL) { invalidate(window); }

void UpdateWindow(HWND window) {
  Window* w = top_of(window);
  if (!w || !w->invalid || !is_shown(w)) return;
  SendMessage(w->handle, WM_PAINT, 0, 0);
}

// ---- LoadIcon, SetClassWord, GetClassWord -----------------------------------
HICON LoadIcon(HINSTANCE, const char* name) {
  const w16::ResourceDirectory* r = state().resources;
  if (!r || !name) return 0;
  for (int i = 0; i < r->icon_count; ++i) {
    if (std::strcmp(r->icons[i]->name, name) == 0) {
      return static_cast<HICON>(i + 1);
    }
  }
  return 0;
}

// Each dialog is its own class here: the icon set for the drive dialog
// belongs to it alone.
WORD SetClassWord(HWND window, int index, WORD value) {
  Window* w = top_of(window);
  if (!w || index != GCW_HICON) return 0;
  WORD old = w->class_icon;
  w->class_icon = value;
  if (w->iconic) w->invalid = true;
  notify_windows_changed();
  return old;
}

WORD GetClassWord(HWND window, int index) {
  Window* w = top_of(window);
  if (!w || index != GCW_HICON) return 0;
  return w->class_icon;
}

// ---- host.h: resources and inspection ---------------------------------------
namespace w16 {

void register_module_resources(const ResourceDirectory* resources) {
  state().resources = resources;
}

const DialogTemplate* find_dialog_template(const char* name) {
  const ResourceDirectory* r = state().resources;
  return r ? find_dialog(*r, name) : nullptr;
}

HWND find_window(const char* template_name) {
  State& s = state();
  for (auto it = s.z_order.rbegin(); it != s.z_order.rend(); ++it) {
    Window* w = get(*it);
    if (w && w->template_name == template_name) return w->handle;
  }
  return 0;
}

std::string window_template(HWND window) {
  Window* w = get(window);
  return w && w->top_level ? w->template_name : "";
}

std::string window_text(HWND window) {
  Window* w = get(window);
  return w ? w->text : "";
}

int check_state(HWND window) {
  Window* w = get(window);
  return w && !w->top_level && w->kind == ControlClass::Button ? w->check : 0;
}

HWND active_modal_dialog() {
  State& s = state();
  for (auto it = s.modal_stack.rbegin(); it != s.modal_stack.rend(); ++it) {
    if (get(*it)) return *it;
  }
  return 0;
}

std::vector<HWND> top_level_windows() {
  std::vector<HWND> out;
  for (HWND h : state().z_order) {
    if (get(h)) out.push_back(h);
  }
  return out;
}

void set_display(Display* d) { state().display = d; }

Display* display() { return &screen(); }

void reset_user() {
  State& s = state();
  // Windows are dropped without messages: a test's procedures may refer to
  // state that is already gone.
  for (auto& w : s.windows) {
    if (w && w->alive) {
      w->alive = false;
      screen().window_destroyed(w->handle);
    }
  }
  const ResourceDirectory* resources = s.resources;
  Display* d = s.display;
  s = State{};
  s.resources = resources;
  s.display = d;
  reset_window_log();
  null_display().clear_records();
  screen().windows_changed({});
  screen().focus_changed(0);
}

}  // namespace w16
