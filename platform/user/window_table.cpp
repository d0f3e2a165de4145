// window_table.cpp: the window table: handles and their lookup, ownership,
// the class icon and whether a window is on the screen. Everything else of
// USER stands on it; it calls nothing of USER in turn.
#include "platform/user/user_state.h"

namespace w16::user {

State& state() {
  static State s;
  return s;
}

Display& screen() {
  State& s = state();
  return s.display ? *s.display : null_display();
}

Window* get_any(HWND handle) {
  State& s = state();
  if (handle == 0 || handle >= s.windows.size()) return nullptr;
  return s.windows[handle].get();
}

Window* get(HWND handle) {
  Window* w = get_any(handle);
  return w && w->alive ? w : nullptr;
}

Window* new_window() {
  State& s = state();
  if (s.windows.empty()) s.windows.emplace_back();  // handle 0 names nothing
  HWND handle = 0;
  if (s.windows.size() <= 0xFFFF) {
    handle = static_cast<HWND>(s.windows.size());
    s.windows.push_back(std::make_unique<Window>());
  } else {
    // Handles are spent: reuse a dead record. Its old pointer holders only
    // test `alive` after a call, which a reuse in between would fool, so
    // this happens only after 65535 windows in one process.
    for (HWND h = 1; h != 0; ++h) {
      if (!s.windows[h]->alive) {
        handle = h;
        *s.windows[h] = Window{};
        break;
      }
    }
    if (handle == 0) return nullptr;
  }
  Window* w = s.windows[handle].get();
  w->handle = handle;
  w->alive = true;
  return w;
}

Window* top_of(HWND window) {
  Window* w = get(window);
  if (w && !w->top_level) w = get(w->owner);
  return w;
}

bool is_descendant(HWND window, HWND top) {
  Window* w = get(window);
  while (w) {
    if (w->handle == top) return true;
    w = get(w->owner);
  }
  return false;
}

const IconResource* class_icon_of(const Window* w) {
  const ResourceDirectory* r = state().resources;
  if (!w->class_icon || !r || w->class_icon > r->icon_count) return nullptr;
  return r->icons[w->class_icon - 1];
}

bool is_shown(const Window* w) {
  if (!w || !w->alive || !w->visible) return false;
  if (!w->top_level) return is_shown(get(w->owner));
  if (w->hidden_by_owner) return false;
  for (Window* o = get(w->owner); o; o = get(o->owner)) {
    if (!o->visible) return false;
  }
  return true;
}

}  // namespace w16::user
