// x_poke: what a user and a window manager do to the program's desktop
// window, for the window display's tests, on the X display that $DISPLAY
// names:
//   x_poke wait      waits until the window titled "vururedu" is there
//   x_poke key NAME  presses and releases a key in it (F9, Return, m with
//                    "alt" after the name for Alt+M)
//   x_poke close     asks it to close, as a window manager's close does
//                    (WM_DELETE_WINDOW)
//   x_poke destroy   destroys it from outside (as a crashing desktop may)
//   x_poke resize W H  makes it W x H pixels (no window manager holds it
//                    to its least size then)
// Exit status 0 when done, 1 when the window is not there (wait: within a
// minute), 2 for a bad command line or no X display.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <unistd.h>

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
    char* name = nullptr;
    if (XFetchName(x, children[i], &name) && name) {
      if (std::strcmp(name, "vururedu") == 0) found = children[i];
      XFree(name);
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(
        stderr, "usage: x_poke wait|key NAME [alt]|close|destroy|resize W H\n");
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
