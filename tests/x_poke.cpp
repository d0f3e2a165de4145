// x_poke: what a user and a window manager do to the program's desktop
// window, for the window display's tests, on the X display that $DISPLAY
// names. The window is the top-level one whose class is the desktop ID.
//   x_poke wait      waits until the window is there
//   x_poke key NAME  presses and releases a key in it (F9, Return, m with
//                    "alt" after the name for Alt+M)
//   x_poke close     asks it to close, as a window manager's close does
//                    (WM_DELETE_WINDOW)
//   x_poke destroy   destroys it from outside (as a crashing desktop may)
//   x_poke resize W H  makes it W x H pixels (no window manager holds it
//                    to its least size then)
//   x_poke press X Y, move X Y, release X Y
//                    the left button pressed, the pointer moved with it
//                    held, the button released, at X,Y in the pixels of
//                    the program's desktop (the window's pixels divided by
//                    its whole scale, as the program draws it)
//   x_poke props     prints what a desktop reads of the window, a line
//                    each: "class NAME CLASS" (WM_CLASS), "name WM_NAME",
//                    "title _NET_WM_NAME", "icon WxH" (the first image of
//                    _NET_WM_ICON, "icon none" without one), "size WxH"
// Exit status 0 when done, 1 when the window is not there (wait: within a
// minute), 2 for a bad command line or no X display.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

Window find_window(Display* x) {
  Window root_back, parent, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(x, DefaultRootWindow(x), &root_back, &parent, &children,
                  &count))
    return 0;
  Window found = 0;
  for (unsigned int i = 0; i < count && !found; ++i) {
    XClassHint hint{};
    if (XGetClassHint(x, children[i], &hint)) {
      if (hint.res_class &&
          std::strcmp(hint.res_class, VURUREDU_DESKTOP_ID) == 0)
        found = children[i];
      if (hint.res_name) XFree(hint.res_name);
      if (hint.res_class) XFree(hint.res_class);
    }
  }
  if (children) XFree(children);
  return found;
}

void send_one(Display* x, Window w, KeySym sym, int type, unsigned state) {
  XKeyEvent e{};
  e.display = x;
  e.window = w;
  e.root = DefaultRootWindow(x);
  e.same_screen = True;
  e.keycode = XKeysymToKeycode(x, sym);
  e.state = state;
  e.time = CurrentTime;
  e.type = type;
  XSendEvent(x, w, True, type == KeyPress ? KeyPressMask : KeyReleaseMask,
             reinterpret_cast<XEvent*>(&e));
}

// A key pressed and released; with `alt`, while the left Alt key is held
// (pressed before it and released after, as a hand does).
void send_key(Display* x, Window w, const char* name, bool alt) {
  KeySym sym = XStringToKeysym(name);
  unsigned state = alt ? Mod1Mask : 0;
  if (alt) send_one(x, w, XK_Alt_L, KeyPress, 0);
  send_one(x, w, sym, KeyPress, state);
  send_one(x, w, sym, KeyRelease, state);
  if (alt) send_one(x, w, XK_Alt_L, KeyRelease, state);
}

// The window's whole scale: its pixels per desktop pixel.
int scale_of(Display* x, Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(x, w, &a)) return 1;
  int scale = std::min(a.width / 640, a.height / 480);
  return scale < 1 ? 1 : scale;
}

// The left button at desktop pixel (dx, dy): the pointer moves there
// first, as a hand's does.
void send_mouse(Display* x, Window w, const std::string& what, int dx, int dy) {
  const int scale = scale_of(x, w);
  const int px = dx * scale + scale / 2, py = dy * scale + scale / 2;
  XEvent e{};
  e.xmotion.type = MotionNotify;
  e.xmotion.display = x;
  e.xmotion.window = w;
  e.xmotion.root = DefaultRootWindow(x);
  e.xmotion.x = px;
  e.xmotion.y = py;
  e.xmotion.same_screen = True;
  e.xmotion.state = what == "press" ? 0 : Button1Mask;
  XSendEvent(x, w, True, PointerMotionMask | ButtonMotionMask, &e);
  if (what == "move") return;
  XEvent b{};
  b.xbutton.type = what == "press" ? ButtonPress : ButtonRelease;
  b.xbutton.display = x;
  b.xbutton.window = w;
  b.xbutton.root = DefaultRootWindow(x);
  b.xbutton.x = px;
  b.xbutton.y = py;
  b.xbutton.button = Button1;
  b.xbutton.same_screen = True;
  b.xbutton.state = what == "press" ? 0 : Button1Mask;
  XSendEvent(x, w, True, what == "press" ? ButtonPressMask : ButtonReleaseMask,
             &b);
}

// A property's bytes as text (a UTF8_STRING or STRING property).
std::string text_property(Display* x, Window w, const char* name) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(x, w, XInternAtom(x, name, False), 0, 4096, False,
                         AnyPropertyType, &type, &format, &count, &after,
                         &data) != Success ||
      !data)
    return "";
  std::string text(reinterpret_cast<char*>(data), count);
  XFree(data);
  return text;
}

void print_props(Display* x, Window w) {
  XClassHint hint{};
  if (XGetClassHint(x, w, &hint)) {
    std::printf("class %s %s\n", hint.res_name ? hint.res_name : "",
                hint.res_class ? hint.res_class : "");
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
  }
  std::printf("name %s\n", text_property(x, w, "WM_NAME").c_str());
  std::printf("title %s\n", text_property(x, w, "_NET_WM_NAME").c_str());
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(x, w, XInternAtom(x, "_NET_WM_ICON", False), 0, 2,
                         False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) == Success &&
      data && count == 2) {
    const long* size = reinterpret_cast<const long*>(data);
    std::printf("icon %ldx%ld\n", size[0], size[1]);
  } else {
    std::printf("icon none\n");
  }
  if (data) XFree(data);
  XWindowAttributes a;
  if (XGetWindowAttributes(x, w, &a))
    std::printf("size %dx%d\n", a.width, a.height);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: x_poke wait|key NAME [alt]|close|destroy|resize W H|"
                 "press X Y|move X Y|release X Y|props\n");
    return 2;
  }
  Display* x = XOpenDisplay(nullptr);
  if (!x) {
    std::fprintf(stderr, "x_poke: cannot open the X display\n");
    return 2;
  }
  const std::string command = argv[1];
  Window w = find_window(x);
  if (command == "wait") {
    for (int i = 0; i < 6000 && !w; ++i) {
      usleep(10000);
      w = find_window(x);
    }
    XCloseDisplay(x);
    return w ? 0 : 1;
  }
  if (!w) {
    XCloseDisplay(x);
    return 1;
  }
  if (command == "key" && argc >= 3) {
    send_key(x, w, argv[2], argc >= 4 && std::strcmp(argv[3], "alt") == 0);
  } else if (command == "close") {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] =
        static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, w, False, NoEventMask, &e);
  } else if (command == "destroy") {
    XDestroyWindow(x, w);
  } else if ((command == "press" || command == "move" ||
              command == "release") &&
             argc >= 4) {
    send_mouse(x, w, command, std::atoi(argv[2]), std::atoi(argv[3]));
  } else if (command == "props") {
    print_props(x, w);
  } else if (command == "resize" && argc >= 4) {
    XResizeWindow(x, w, std::atoi(argv[2]), std::atoi(argv[3]));
  } else {
    std::fprintf(stderr, "x_poke: unknown command %s\n", command.c_str());
    XCloseDisplay(x);
    return 2;
  }
  XSync(x, False);
  XCloseDisplay(x);
  return 0;
}
