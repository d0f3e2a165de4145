// messages.cpp: the clock, the message queue, sending and dispatching,
// PeekMessage/GetMessage and timers.
#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/host/clock.h"
#include "platform/host/exit_status.h"
#include "platform/user/user.h"
#include "platform/user/user_state.h"
#include "platform/user/window_log.h"

namespace w16::user {

namespace {

// The display is asked for input at most this often by a loop that does
// not wait, so a busy PeekMessage loop stays cheap.
constexpr std::uint64_t kHardwarePollUs = 4000;
// A program that looks for messages without waiting (a walk, once per file)
// has a changed window repainted at most this often: the screen is pushed
// no more often than that, and a paint a file would cost more than the
// file. A program that waits gets its paint at once.
constexpr std::uint64_t kBusyPaintUs = 20000;

std::function<void(const std::string&)>& stall_handler() {
  static std::function<void(const std::string&)> handler;
  return handler;
}

bool matches(const MSG& m, HWND window, UINT first, UINT last) {
  if (window != 0 && m.hwnd != window && !is_descendant(m.hwnd, window)) {
    return false;
  }
  if (first == 0 && last == 0) return true;
  return m.message >= first && m.message <= last;
}

MSG make_msg(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  MSG m{};
  m.hwnd = hwnd;
  m.message = message;
  m.wParam = wparam;
  m.lParam = lparam;
  m.time = static_cast<DWORD>(clock_now());
  return m;
}

}  // namespace

std::uint64_t clock_now() { return now_ms(); }

void stall(const std::string& reason) {
  if (stall_handler()) stall_handler()(reason);
  std::fprintf(stderr, "vururedu: %s\n", reason.c_str());
  std::exit(kExitPlatformError);
}

std::string waiting_window() {
  // The window that takes input: the topmost shown and enabled one (a
  // notice over its disabled owner), else the topmost shown.
  State& s = state();
  Window* found = nullptr;
  for (auto it = s.z_order.rbegin(); it != s.z_order.rend(); ++it) {
    Window* w = get(*it);
    if (!w || !is_shown(w)) continue;
    if (w->enabled) {
      found = w;
      break;
    }
    if (!found) found = w;
  }
  if (!found) return "";
  std::vector<std::string> statics;
  for (HWND c : found->controls) {
    Window* cw = get(c);
    if (cw && cw->kind == ControlClass::Static) statics.push_back(cw->text);
  }
  // The log's own form of the window, without its verb.
  return format_show_line(found->template_name, found->text, statics).substr(5);
}

LRESULT send(Window* w, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!w) return 0;
  if (!w->top_level) return control_proc(w, message, wparam, lparam);
  HWND h = w->handle;
  if (message == WM_PAINT) {
    // Validate first: a change made while painting asks for another paint.
    w->invalid = false;
    if (w->iconic) {
      paint_iconic(w);
      return 0;
    }
  }
  LRESULT r = w->proc ? w->proc(h, message, wparam, lparam) : 0;
  if (r != 0) return r;
  Window* again = get(h);
  return again ? default_dialog_proc(again, message, wparam, lparam) : 0;
}

void poll_hardware(bool force) {
  State& s = state();
  std::uint64_t now = coarse_host_us();
  if (!force && now - s.last_hw_poll_us < kHardwarePollUs) return;
  s.last_hw_poll_us = now;
  InputEvent e;
  while (screen().read_input(&e)) {
    MSG m{};
    if (decode_hardware(e, &m)) s.hardware.push_back(m);
  }
}

}  // namespace w16::user

using namespace w16::user;

// ---- SendMessage, PostMessage -----------------------------------------------
LRESULT SendMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return send(get(window), message, wparam, lparam);
}

BOOL PostMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (window != 0 && !get(window)) return FALSE;
  state().posted.push_back(make_msg(window, message, wparam, lparam));
  return TRUE;
}

// ---- PeekMessage ------------------------------------------------------------
namespace {

// PeekMessage; `busy`: the caller does not wait, so a window painted less
// than kBusyPaintUs ago waits for its next paint.
BOOL peek(MSG* msg, HWND window, UINT first, UINT last, UINT flags, bool busy) {
  State& s = state();
  bool remove = (flags & PM_REMOVE) != 0;
  // Posted messages; those of windows gone since are dropped.
  for (auto it = s.posted.begin(); it != s.posted.end();) {
    if (it->hwnd != 0 && !get(it->hwnd)) {
      it = s.posted.erase(it);
      continue;
    }
    if (matches(*it, window, first, last)) {
      *msg = *it;
      if (remove) s.posted.erase(it);
      return TRUE;
    }
    ++it;
  }
  // Input.
  if (next_input(msg, remove)) {
    if (matches(*msg, window, first, last)) return TRUE;
    // Input for another window than the filter asks for stays queued.
    if (remove) s.hardware.push_front(*msg);
  }
  // Paint: the topmost invalid window that can be seen.
  if ((first == 0 && last == 0) || (WM_PAINT >= first && WM_PAINT <= last)) {
    for (auto it = s.z_order.rbegin(); it != s.z_order.rend(); ++it) {
      Window* w = get(*it);
      if (w && w->invalid && is_shown(w) &&
          (window == 0 || window == w->handle)) {
        std::uint64_t now = w16::coarse_now_us() | 1;  // 0: never painted
        if (busy && w->painted_us != 0 && now - w->painted_us < kBusyPaintUs) {
          continue;
        }
        if (remove) w->painted_us = now;
        *msg = make_msg(w->handle, WM_PAINT, 0, 0);
        return TRUE;
      }
    }
  }
  // Timers: the one due longest; all are due once the session ends.
  if (!s.timers.empty()) {
    std::uint64_t now = clock_now();
    const bool ending = s.session_end >= 0;
    Timer* due = nullptr;
    for (Timer& t : s.timers) {
      if ((ending || t.due <= now) && (!due || t.due < due->due) &&
          (window == 0 || t.window == window)) {
        due = &t;
      }
    }
    if (due) {
      MSG m = make_msg(due->window, WM_TIMER, due->id, due->proc ? 1 : 0);
      if (matches(m, window, first, last)) {
        if (remove) due->due = now + due->interval;
        *msg = m;
        return TRUE;
      }
    }
  }
  return FALSE;
}

}  // namespace

BOOL PeekMessage(MSG* msg, HWND window, UINT first, UINT last, UINT flags) {
  return peek(msg, window, first, last, flags, true);
}

// ---- GetMessage -------------------------------------------------------------
BOOL GetMessage(MSG* msg, HWND window, UINT first, UINT last) {
  State& s = state();
  for (;;) {
    if (peek(msg, window, first, last, PM_REMOVE, false)) return TRUE;
    screen().present(true);
    // The session has ended and the program has nothing left to do but
    // wait for a user who has gone.
    if (s.session_end >= 0) std::exit(s.session_end);
    std::uint64_t now = clock_now();
    std::uint64_t wake = 0;
    for (const Timer& t : s.timers) {
      if (wake == 0 || t.due < wake) wake = t.due;
    }
    std::uint64_t script_wake = input_wake_time();
    if (script_wake && (wake == 0 || script_wake < wake)) wake = script_wake;
    int fd = screen().input_fd();
    if (wake == 0) {
      std::string waiting = waiting_window();
      std::string in = waiting.empty() ? "" : " in " + waiting;
      std::string reason = script_block_reason();
      if (!reason.empty()) {
        stall(reason + ", while the program waits for input" + in);
      }
      if (fd < 0) {
        stall((s.have_script
                   ? "script used up while the program waits for input"
                   : "no input script and the program waits for input") +
              in);
      }
    }
    if (w16::clock_leaps()) {
      // Nothing is pending and only time can end the wait: the clock moves
      // to the next thing due at once.
      w16::advance_clock_to(wake);
      if (fd >= 0) {
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, wake ? 0 : -1);
      }
      poll_hardware(true);
      continue;
    }
    int timeout =
        wake == 0 ? -1
        : wake <= now
            ? 0
            : static_cast<int>(std::min<std::uint64_t>(wake - now, 1 << 30));
    if (fd >= 0) {
      pollfd p{fd, POLLIN, 0};
      poll(&p, 1, timeout);
    } else if (timeout > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(timeout));
    }
    poll_hardware(true);
  }
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  State& s = state();
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    for (const Timer& t : s.timers) {
      if (t.window == msg->hwnd && t.id == msg->wParam && t.proc) {
        TIMERPROC proc = t.proc;
        proc(msg->hwnd, WM_TIMER, msg->wParam, static_cast<DWORD>(clock_now()));
        return 0;
      }
    }
    return 0;
  }
  Window* w = get(msg->hwnd);
  if (!w) return 0;
  LRESULT r = send(w, msg->message, msg->wParam, msg->lParam);
  if (msg->message == WM_PAINT) screen().present(false);
  return r;
}

// ---- SetTimer, KillTimer ----------------------------------------------------
UINT SetTimer(HWND window, UINT id, UINT milliseconds, TIMERPROC proc) {
  State& s = state();
  if (window != 0 && !get(window)) return 0;
  if (window == 0) {
    // A timer without a window gets a number of its own.
    id = 1;
    while (std::any_of(s.timers.begin(), s.timers.end(), [&](const Timer& t) {
      return t.window == 0 && t.id == id;
    })) {
      ++id;
    }
  }
  std::uint64_t due = clock_now() + milliseconds;
  for (Timer& t : s.timers) {
    if (t.window == window && t.id == id) {
      t = Timer{window, id, milliseconds, due, proc};
      return id ? id : 1;
    }
  }
  s.timers.push_back(Timer{window, id, milliseconds, due, proc});
  return id ? id : 1;
}

BOOL KillTimer(HWND window, UINT id) {
  State& s = state();
  auto it = std::find_if(s.timers.begin(), s.timers.end(), [&](const Timer& t) {
    return t.window == window && t.id == id;
  });
  if (it == s.timers.end()) return FALSE;
  s.timers.erase(it);
  return TRUE;
}

// ---- user.h: stall handler --------------------------------------------------
namespace w16 {

void set_stall_handler(std::function<void(const std::string&)> handler) {
  stall_handler() = std::move(handler);
}

}  // namespace w16
