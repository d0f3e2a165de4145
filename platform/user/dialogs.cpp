// dialogs.cpp: dialogs made from templates, their controls, the modal
// loop, dialog keyboard handling and the message box.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/user/control_style.h"
#include "platform/user/user.h"
#include "platform/user/user_state.h"

namespace w16::user {

namespace {

bool is_button_kind(const Window* c, DWORD kind) {
  return c->kind == ControlClass::Button && control_type(c->style) == kind;
}

bool is_check_box(const Window* c) {
  return w16::is_check_box(c->kind, c->style);
}

bool takes_focus(const Window* c) {
  return c && c->alive && c->visible && c->enabled;
}

// The next (step +1) or previous (-1) control from `from` that passes
// `pick`, wrapping round; `from` 0 starts before the first.
HWND step_control(Window* dialog, HWND from, int step,
                  bool (*pick)(const Window*)) {
  const auto& c = dialog->controls;
  int n = static_cast<int>(c.size());
  if (n == 0) return 0;
  int at = -1;
  for (int i = 0; i < n; ++i) {
    if (c[i] == from) at = i;
  }
  if (at < 0) at = step > 0 ? -1 : n;
  for (int k = 1; k <= n; ++k) {
    int i = ((at + step * k) % n + n) % n;
    Window* w = get(c[i]);
    if (w && pick(w)) return c[i];
  }
  return 0;
}

bool pick_tab_stop(const Window* c) {
  return takes_focus(c) && (c->style & WS_TABSTOP);
}

bool is_push_button(const Window* c) {
  return is_button_kind(c, BS_PUSHBUTTON) ||
         is_button_kind(c, BS_DEFPUSHBUTTON);
}

bool pick_default_button(const Window* c) {
  return takes_focus(c) && is_button_kind(c, BS_DEFPUSHBUTTON);
}

bool pick_button(const Window* c) {
  return takes_focus(c) && c->kind == ControlClass::Button;
}

HWND first_tab_stop(Window* dialog) {
  return step_control(dialog, 0, 1, pick_tab_stop);
}

void place(Window* w) {
  const RECT* owner_client = nullptr;
  Window* o = get(w->owner);
  if (o) owner_client = &o->layout.client;
  w->layout = screen().layout(*w->tmpl, owner_client);
  for (std::size_t i = 0; i < w->controls.size(); ++i) {
    Window* c = get(w->controls[i]);
    if (c && i < w->layout.controls.size()) c->rect = w->layout.controls[i];
  }
}

// DialogBox's body, shared with MessageBox.
INT16 run_modal(const DialogTemplate* tmpl, HWND owner, DLGPROC proc,
                LPARAM param) {
  if (!tmpl) return -1;
  if (!get(owner)) owner = 0;
  // The owner is disabled while the dialog is up; one that was disabled
  // already (an outer notice's) stays so afterwards.
  bool reenable = owner && IsWindowEnabled(owner);
  if (reenable) EnableWindow(owner, FALSE);
  Window* w = create_dialog(*tmpl, owner, proc, param, true);
  INT16 result = -1;
  if (w) {
    HWND h = w->handle;
    result = modal_loop(h);
    if (reenable) EnableWindow(owner, TRUE);
    if (Window* again = get(h)) destroy_window(again);
  } else if (reenable) {
    EnableWindow(owner, TRUE);
  }
  return result;
}

}  // namespace

Window* create_dialog(const DialogTemplate& tmpl, HWND owner, DLGPROC proc,
                      LPARAM param, bool modal) {
  State& s = state();
  Window* w = new_window();
  if (!w) return nullptr;
  HWND h = w->handle;
  w->top_level = true;
  w->tmpl = &tmpl;
  w->template_name = tmpl.name;
  w->proc = proc;
  w->owner = owner;
  w->style = tmpl.style;
  w->text = tmpl.caption ? tmpl.caption : "";
  w->modal = modal;
  w->enabled = (tmpl.style & WS_DISABLED) == 0;
  for (int i = 0; i < tmpl.control_count; ++i) {
    const ControlTemplate& ct = tmpl.controls[i];
    Window* c = new_window();
    if (!c) break;
    c->id = ct.id;
    c->kind = ct.kind;
    c->style = ct.style;
    c->text = ct.text ? ct.text : "";
    c->owner = h;
    // Templates here hold no hidden controls: a control is visible from
    // the start, whether or not its style says WS_VISIBLE.
    c->visible = true;
    c->enabled = (ct.style & WS_DISABLED) == 0;
    get(h)->controls.push_back(c->handle);
  }
  w = get(h);
  place(w);
  s.z_order.push_back(h);
  HWND focus_hint = first_tab_stop(w);
  LRESULT r = SendMessage(h, WM_INITDIALOG, focus_hint, param);
  w = get(h);
  if (!w) return nullptr;
  if (r != 0 && get(first_tab_stop(w))) {
    set_focus_to(first_tab_stop(w));
  } else if (!is_descendant(s.focus, h) || r != 0) {
    set_focus_to(h);
  }
  if (!w->alive) return nullptr;
  // A dialog ended while it was being made is never shown.
  if (!w->ended && (modal || (tmpl.style & WS_VISIBLE))) w->visible = true;
  if (tmpl.style & WS_MINIMIZE) w->iconic = true;
  w->invalid = true;
  notify_windows_changed();
  // The session is ending: this one is asked to close as the others were.
  if (s.session_end >= 0) PostMessage(h, WM_CLOSE, 0, 0);
  return w;
}

INT16 modal_loop(HWND dialog) {
  State& s = state();
  s.modal_stack.push_back(dialog);
  for (;;) {
    Window* w = get(dialog);
    if (!w || w->ended) break;
    MSG m;
    GetMessage(&m, 0, 0, 0);
    if (!IsDialogMessage(dialog, &m)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  s.modal_stack.pop_back();
  Window* w = get_any(dialog);
  return w ? w->result : 0;
}

void click_control(Window* c) {
  if (!c->enabled || c->kind != ControlClass::Button) return;
  HWND h = c->handle;
  if (is_button_kind(c, BS_AUTOCHECKBOX)) {
    c->check = c->check ? 0 : 1;
    invalidate(h);
  } else if (is_button_kind(c, BS_AUTO3STATE)) {
    c->check = (c->check + 1) % 3;
    invalidate(h);
  }
  SendMessage(c->owner, WM_COMMAND, static_cast<WPARAM>(c->id),
              MAKELPARAM(h, BN_CLICKED));
}

LRESULT control_proc(Window* c, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case BM_GETCHECK:
      return is_check_box(c) ? c->check : 0;
    case BM_SETCHECK:
      if (is_check_box(c)) {
        int v = wparam > 2 ? 1 : wparam;
        if (v == 2 && !is_button_kind(c, BS_3STATE) &&
            !is_button_kind(c, BS_AUTO3STATE)) {
          v = 1;
        }
        if (c->check != v) {
          c->check = v;
          invalidate(c->handle);
        }
      }
      return 0;
    case WM_LBUTTONDOWN:
      // A press and release in one: the platform delivers clicks whole.
      if (c->enabled && c->kind == ControlClass::Button) {
        set_focus_to(c->handle);
        if (Window* again = get(c->handle)) click_control(again);
      }
      return 0;
    case WM_KEYDOWN:
      if (wparam == VK_SPACE) click_control(c);
      return 0;
    default:
      return 0;
  }
}

LRESULT default_dialog_proc(Window* w, UINT message, WPARAM wparam,
                            LPARAM lparam) {
  switch (message) {
    case WM_PAINT:
      default_paint(w);
      return 0;
    case WM_CLOSE: {
      HWND cancel = GetDlgItem(w->handle, IDCANCEL);
      SendMessage(w->handle, WM_COMMAND, IDCANCEL,
                  MAKELPARAM(cancel, BN_CLICKED));
      return 0;
    }
    case WM_KEYDOWN:
      // A key reaches a dialog itself only while it is an icon (it has the
      // focus then), also outside its modal loop (during a walk).
      if (w->iconic && wparam == VK_RETURN)
        SendMessage(w->handle, WM_SYSCOMMAND, SC_RESTORE, 0);
      return 0;
    case WM_SYSCOMMAND:
      switch (wparam & 0xFFF0) {
        case SC_MINIMIZE:
          if (w->style & WS_MINIMIZEBOX) minimize(w);
          return 0;
        case SC_RESTORE:
          restore(w);
          return 0;
        case SC_CLOSE:
          SendMessage(w->handle, WM_CLOSE, 0, 0);
          return 0;
      }
      return 0;
    default:
      return 0;
  }
}

bool dialog_keyboard(Window* dialog, const MSG& msg) {
  HWND d = dialog->handle;
  HWND focus = state().focus;
  // An iconic dialog shows no controls to move among or press; Enter
  // restores it, as its icon's menu would by default.
  if (dialog->iconic) {
    send(dialog, WM_KEYDOWN, msg.wParam, msg.lParam);
    return true;
  }
  switch (msg.wParam) {
    case VK_TAB: {
      int step = (msg.lParam & kKeyShift) ? -1 : 1;
      HWND next = step_control(dialog, is_descendant(focus, d) ? focus : 0,
                               step, pick_tab_stop);
      if (next) set_focus_to(next);
      return true;
    }
    case VK_UP:
    case VK_LEFT:
    case VK_DOWN:
    case VK_RIGHT: {
      int step = msg.wParam == VK_UP || msg.wParam == VK_LEFT ? -1 : 1;
      HWND next = step_control(dialog, is_descendant(focus, d) ? focus : 0,
                               step, pick_button);
      if (next) set_focus_to(next);
      return true;
    }
    case VK_RETURN: {
      // A focused push button takes Enter; on any other control it goes to
      // the default push button, or to Ok when there is none.
      Window* pressed = get(focus);
      if (!pressed || pressed->owner != d || !is_push_button(pressed)) {
        pressed = get(step_control(dialog, 0, 1, pick_default_button));
      }
      if (pressed) {
        SendMessage(d, WM_COMMAND, static_cast<WPARAM>(pressed->id),
                    MAKELPARAM(pressed->handle, BN_CLICKED));
      } else {
        SendMessage(d, WM_COMMAND, IDOK,
                    MAKELPARAM(GetDlgItem(d, IDOK), BN_CLICKED));
      }
      return true;
    }
    case VK_ESCAPE:
      SendMessage(d, WM_COMMAND, IDCANCEL,
                  MAKELPARAM(GetDlgItem(d, IDCANCEL), BN_CLICKED));
      return true;
    case VK_SPACE:
      if (Window* f = get(focus); f && !f->top_level && f->owner == d) {
        click_control(f);
      }
      return true;
    default:
      return true;
  }
}

void relayout_all() {
  State& s = state();
  // Owners before what they own: z-order keeps owned windows above.
  for (HWND h : s.z_order) {
    if (Window* w = get(h)) {
      place(w);
      w->invalid = true;
    }
  }
  notify_windows_changed();
}

}  // namespace w16::user

using namespace w16::user;

// ---- DialogBox, DialogBoxParam, CreateDialog --------------------------------
INT16 DialogBox(HINSTANCE instance, const char* template_name, HWND owner,
                DLGPROC proc) {
  return DialogBoxParam(instance, template_name, owner, proc, 0);
}

INT16 DialogBoxParam(HINSTANCE, const char* template_name, HWND owner,
                     DLGPROC proc, LPARAM param) {
  return run_modal(w16::find_dialog_template(template_name), owner, proc,
                   param);
}

HWND CreateDialog(HINSTANCE, const char* template_name, HWND owner,
                  DLGPROC proc) {
  const w16::DialogTemplate* tmpl = w16::find_dialog_template(template_name);
  if (!tmpl) return 0;
  if (!get(owner)) owner = 0;
  Window* w = create_dialog(*tmpl, owner, proc, 0, false);
  return w ? w->handle : 0;
}

// ---- EndDialog, DestroyWindow -----------------------------------------------
void EndDialog(HWND dialog, INT16 result) {
  Window* w = get(dialog);
  if (!w || !w->top_level) return;
  w->result = result;
  w->ended = true;
  if (w->modal) {
    // Hidden now; the focus moves when the modal loop has ended, enabled
    // the owner again and destroyed the dialog, so that it goes back to the
    // owner rather than to whatever else is shown.
    w->visible = false;
    notify_windows_changed();
  } else {
    ShowWindow(dialog, SW_HIDE);
  }
}

BOOL DestroyWindow(HWND window) {
  Window* w = get(window);
  if (!w) return FALSE;
  destroy_window(w);
  return TRUE;
}

// ---- GetDlgItem, GetDlgCtrlID -----------------------------------------------
HWND GetDlgItem(HWND dialog, int id) {
  Window* d = get(dialog);
  if (!d) return 0;
  for (HWND c : d->controls) {
    Window* cw = get(c);
    if (cw && cw->id == id) return c;
  }
  return 0;
}

int GetDlgCtrlID(HWND control) {
  Window* c = get(control);
  return c && !c->top_level ? c->id : 0;
}

// ---- SetDlgItemText, SetDlgItemInt, GetDlgItemText --------------------------
void SetDlgItemText(HWND dialog, int id, const char* text) {
  SetWindowText(GetDlgItem(dialog, id), text);
}

void SetDlgItemInt(HWND dialog, int id, DWORD value, BOOL is_signed) {
  // In decimal, written from the end (a walk sets its counts often).
  char text[16];
  char* p = text + sizeof text;
  *--p = 0;
  const bool negative = is_signed && static_cast<std::int32_t>(value) < 0;
  std::uint32_t n = negative ? 0u - value : value;
  do {
    *--p = char('0' + n % 10);
    n /= 10;
  } while (n != 0);
  if (negative) *--p = '-';
  SetDlgItemText(dialog, id, p);
}

int GetDlgItemText(HWND dialog, int id, char* buffer, int size) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) {
    if (buffer && size > 0) buffer[0] = '\0';
    return 0;
  }
  return GetWindowText(c, buffer, size);
}

// ---- IsDialogMessage --------------------------------------------------------
BOOL IsDialogMessage(HWND dialog, MSG* msg) {
  Window* d = get(dialog);
  // A dialog's keyboard handling is for the dialog and its controls, not
  // for the windows it owns (a modeless dialog over it takes keys through
  // its focused control alone).
  if (!d || !msg || top_of(msg->hwnd) != d) return FALSE;
  if (msg->message == WM_KEYDOWN) {
    dialog_keyboard(d, *msg);
    return TRUE;
  }
  if (msg->message == WM_KEYUP || msg->message == WM_CHAR) return TRUE;
  DispatchMessage(msg);
  return TRUE;
}

// ---- MessageBox -------------------------------------------------------------
namespace {

BOOL message_box_proc(HWND box, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      if (wparam == IDOK || wparam == IDCANCEL) EndDialog(box, IDOK);
      return TRUE;
    case WM_CLOSE:
      EndDialog(box, IDOK);
      return TRUE;
  }
  return FALSE;
}

UINT message_box_style = 0;

}  // namespace

UINT w16::last_message_box_style() { return message_box_style; }

int MessageBox(HWND owner, const char* text, const char* caption, UINT type) {
  message_box_style = type;
  std::string body = text ? text : "";
  // Width from the longest line, at four dialog units a character.
  int longest = 0, lines = 1, run = 0;
  for (char c : body) {
    if (c == '\n') {
      ++lines;
      run = 0;
    } else if (++run > longest) {
      longest = run;
    }
  }
  // The icon that the style names stands left of the text, as tall as
  // two lines (an icon of 32 x 32 pixels in the system font's units).
  const char* icon = nullptr;
  switch (type & 0x00F0) {
    case MB_ICONHAND:
      icon = "HAND";
      break;
    case MB_ICONQUESTION:
      icon = "QUESTION";
      break;
    case MB_ICONEXCLAMATION:
      icon = "EXCLAMATION";
      break;
    case MB_ICONASTERISK:
      icon = "ASTERISK";
      break;
  }
  const int text_x = icon ? 32 : 8;
  auto text_cx = static_cast<std::int16_t>(std::max(longest * 4, 48));
  auto cx = static_cast<std::int16_t>(text_x + text_cx + 8);
  auto text_cy = static_cast<std::int16_t>(lines * 8);
  auto body_cy =
      static_cast<std::int16_t>(std::max<int>(text_cy, icon ? 16 : 0));
  w16::ControlTemplate controls[] = {
      {-1, w16::ControlClass::Static, WS_CHILD | WS_VISIBLE | SS_CENTER,
       body.c_str(), static_cast<std::int16_t>(text_x), 8, text_cx, text_cy},
      {IDOK, w16::ControlClass::Button,
       WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, "Ok",
       static_cast<std::int16_t>(cx / 2 - 16),
       static_cast<std::int16_t>(body_cy + 14), 32, 14},
      {-1, w16::ControlClass::Static, WS_CHILD | WS_VISIBLE | kStaticIcon,
       icon ? icon : "", 8, 8, 16, 16},
  };
  w16::DialogTemplate tmpl{
      "MESSAGEBOX",
      WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
      caption ? caption : "Error",
      "",
      0,
      40,
      40,
      cx,
      static_cast<std::int16_t>(body_cy + 36),
      controls,
      icon ? 3 : 2,
      true};
  return run_modal(&tmpl, owner, message_box_proc, 0);
}
