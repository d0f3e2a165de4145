// input.cpp: hardware input from the display and scripted input, turned
// into the messages that PeekMessage hands out after the posted ones.
#include <algorithm>

#include "platform/host/exit_status.h"
#include "platform/user/user.h"
#include "platform/user/user_state.h"

namespace w16::user {

namespace {

bool contains(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

bool usable(const Window* w) { return w && is_shown(w) && w->enabled; }

// The control with `id` in the topmost enabled top-level window that has
// one. *blocked tells whether some window has it but cannot take it now.
Window* click_target(int id, bool* blocked) {
  State& s = state();
  *blocked = false;
  for (auto it = s.z_order.rbegin(); it != s.z_order.rend(); ++it) {
    Window* w = get(*it);
    if (!w || !is_shown(w) || w->iconic) continue;
    for (HWND c : w->controls) {
      Window* cw = get(c);
      if (!cw || cw->id != id || !cw->visible) continue;
      if (w->enabled && cw->enabled) return cw;
      *blocked = true;
    }
  }
  return nullptr;
}

// The window that a key goes to: the focused one, when both it and its
// top-level window take input. nullptr otherwise, with the reason in *why
// when `why` is given.
Window* key_target(std::string* why) {
  Window* f = get(state().focus);
  Window* t = top_of(state().focus);
  if (!f || !t) {
    if (why) *why = "no window has the focus";
    return nullptr;
  }
  if (!usable(t) || !f->enabled) {
    if (why) *why = "the focused window is disabled";
    return nullptr;
  }
  return f;
}

void key_message(const Window* to, WPARAM vk, bool shift, MSG* msg) {
  msg->hwnd = to->handle;
  msg->message = WM_KEYDOWN;
  msg->wParam = vk;
  msg->lParam = shift ? kKeyShift : 0;
}

// What the next scripted event would deliver, or why it cannot yet.
bool script_message(const ScriptEvent& e, MSG* msg, std::string* why) {
  *msg = MSG{};
  msg->time = static_cast<DWORD>(clock_now());
  switch (e.kind) {
    case ScriptEvent::Kind::Click: {
      bool blocked = false;
      Window* c = click_target(e.number, &blocked);
      if (!c) {
        *why = blocked ? "the window with control " + std::to_string(e.number) +
                             " is disabled"
                       : "no window has control " + std::to_string(e.number);
        return false;
      }
      msg->hwnd = c->handle;
      msg->message = WM_LBUTTONDOWN;
      return true;
    }
    case ScriptEvent::Kind::Key: {
      Window* f = key_target(why);
      if (!f) return false;
      key_message(f, e.vk, e.shift, msg);
      return true;
    }
    case ScriptEvent::Kind::Close:
    case ScriptEvent::Kind::Minimize:
    case ScriptEvent::Kind::Restore: {
      Window* w = get(find_window(e.name.c_str()));
      if (!w) {
        *why = "no window from template " + e.name;
        return false;
      }
      if (!w->enabled) {
        *why = "window " + e.name + " is disabled";
        return false;
      }
      msg->hwnd = w->handle;
      if (e.kind == ScriptEvent::Kind::Close) {
        msg->message = WM_CLOSE;
      } else {
        msg->message = WM_SYSCOMMAND;
        msg->wParam =
            e.kind == ScriptEvent::Kind::Minimize ? SC_MINIMIZE : SC_RESTORE;
      }
      return true;
    }
    case ScriptEvent::Kind::Wait:
      break;
  }
  return false;
}

// Starts any `wait` at the head of the script; true while one runs.
bool script_waiting() {
  State& s = state();
  for (;;) {
    if (s.script_wait_until) {
      if (clock_now() < s.script_wait_until) return true;
      s.script_wait_until = 0;
    }
    if (s.script_next >= s.script.size() ||
        s.script[s.script_next].kind != ScriptEvent::Kind::Wait) {
      return false;
    }
    s.script_wait_until = clock_now() + s.script[s.script_next].number;
    ++s.script_next;
    if (s.script[s.script_next - 1].number == 0) s.script_wait_until = 0;
  }
}

}  // namespace

bool next_input(MSG* msg, bool remove) {
  State& s = state();
  poll_hardware(false);
  if (s.session_end >= 0) {
    s.hardware.clear();  // nobody is there to have given it
    return false;
  }
  if (!s.hardware.empty()) {
    *msg = s.hardware.front();
    if (remove) s.hardware.pop_front();
    return true;
  }
  if (s.script_next >= s.script.size() || script_waiting()) return false;
  std::string why;
  if (!script_message(s.script[s.script_next], msg, &why)) return false;
  if (remove) ++s.script_next;
  return true;
}

std::string script_block_reason() {
  State& s = state();
  if (s.script_next >= s.script.size() || script_waiting()) return "";
  const ScriptEvent& e = s.script[s.script_next];
  MSG m;
  std::string why;
  if (script_message(e, &m, &why)) return "";
  return "script line " + std::to_string(e.line) + ": " + e.source + ": " + why;
}

std::uint64_t input_wake_time() {
  State& s = state();
  return script_waiting() ? s.script_wait_until : 0;
}

// The window that the minimise key works on for `top`: the first of it and
// the windows owning it that has a minimise box.
Window* minimize_key_target(Window* top) {
  for (Window* w = top; w; w = get(w->owner)) {
    if (w->top_level && (w->style & WS_MINIMIZEBOX) &&
        (w->style & WS_CAPTION) == WS_CAPTION)
      return w;
  }
  return nullptr;
}

// What a click at screen position `at` means: a restore of the icon, the
// minimise box, or WM_LBUTTONDOWN to the button control there (false when
// it meets nothing that takes it, or a disabled window).
bool hit_click(POINT at, MSG* msg) {
  State& s = state();
  for (auto it = s.z_order.rbegin(); it != s.z_order.rend(); ++it) {
    Window* w = get(*it);
    if (!w || !is_shown(w)) continue;
    if (w->iconic) {
      if (!contains(screen().icon_rect(w->handle), at)) continue;
      if (!w->enabled) return false;
      msg->hwnd = w->handle;
      msg->message = WM_SYSCOMMAND;
      msg->wParam = SC_RESTORE;
      return true;
    }
    if (!contains(w->layout.window, at)) continue;
    // The topmost window under the pointer takes the click or drops it.
    if (!w->enabled) return false;
    if (contains(w->layout.minimize_box, at)) {
      msg->hwnd = w->handle;
      msg->message = WM_SYSCOMMAND;
      msg->wParam = SC_MINIMIZE;
      return true;
    }
    POINT p{static_cast<std::int16_t>(at.x - w->layout.client.left),
            static_cast<std::int16_t>(at.y - w->layout.client.top)};
    for (HWND c : w->controls) {
      Window* cw = get(c);
      if (cw && cw->visible && cw->enabled && contains(cw->rect, p) &&
          cw->kind == ControlClass::Button) {
        msg->hwnd = c;
        msg->message = WM_LBUTTONDOWN;
        return true;
      }
    }
    return false;
  }
  return false;
}

namespace {

// The keys that the system answers for the active window (Alt+F4, the
// minimise key) as the WM_SYSCOMMAND they stand for; false when the
// window cannot take it.
bool system_key_message(InputEvent::Kind kind, MSG* msg) {
  Window* active = top_of(state().focus);
  Window* w = active;
  WPARAM command = SC_CLOSE;
  if (kind == InputEvent::Kind::Minimize) {
    // What the key hid, the key brings back: an icon with the focus is
    // restored, as is the icon of the window that owns the active one.
    w = minimize_key_target(active);
    if (w) command = w->iconic ? SC_RESTORE : SC_MINIMIZE;
  }
  if (!w || !usable(w)) return false;
  msg->hwnd = w->handle;
  msg->message = WM_SYSCOMMAND;
  msg->wParam = command;
  return true;
}

}  // namespace

bool decode_hardware(const InputEvent& e, MSG* msg) {
  State& s = state();
  *msg = MSG{};
  if (e.kind == InputEvent::Kind::EndSession ||
      e.kind == InputEvent::Kind::Lost) {
    end_session(e.kind == InputEvent::Kind::Lost ? kExitPlatformError
                                                 : kExitDone);
    return false;
  }
  if (s.session_end >= 0) return false;
  msg->time = static_cast<DWORD>(clock_now());
  msg->pt = e.at;
  switch (e.kind) {
    case InputEvent::Kind::Key: {
      Window* f = key_target(nullptr);
      if (!f) return false;
      key_message(f, e.vk, e.shift, msg);
      return true;
    }
    case InputEvent::Kind::Press:
      // The press itself is no message: the button under it takes the
      // focus; the release, if it comes on the button, is the click.
      if (hit_click(e.at, msg) && msg->message == WM_LBUTTONDOWN)
        set_focus_to(msg->hwnd);
      *msg = MSG{};
      return false;
    case InputEvent::Kind::Click:
      return hit_click(e.at, msg);
    case InputEvent::Kind::Resize:
      relayout_all();
      return false;
    case InputEvent::Kind::Close:
    case InputEvent::Kind::Minimize:
      return system_key_message(e.kind, msg);
    case InputEvent::Kind::EndSession:
    case InputEvent::Kind::Lost:
      break;
  }
  return false;
}

}  // namespace w16::user

namespace w16 {

void end_session(int status) {
  user::State& s = user::state();
  bool first = s.session_end < 0;
  s.session_end = std::max(s.session_end, status);
  if (!first) return;
  for (auto it = s.z_order.rbegin(); it != s.z_order.rend(); ++it) {
    if (user::get(*it)) PostMessage(*it, WM_CLOSE, 0, 0);
  }
}

int session_end_status() { return user::state().session_end; }

bool set_input_script(const std::string& text, std::string* error) {
  user::State& s = user::state();
  std::vector<ScriptEvent> events;
  std::string why;
  if (!parse_script(text, &events, &why)) {
    if (error) *error = why;
    return false;
  }
  s.script = std::move(events);
  s.script_next = 0;
  s.script_wait_until = 0;
  s.have_script = true;
  return true;
}

}  // namespace w16
