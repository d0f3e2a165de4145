// window_display.cpp: the desktop window through SDL2 on a thread of its
// own, and the hand-over of input and frames between it and the program.
#include "platform/display/window/window_display.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <sys/eventfd.h>
#include <unistd.h>

#ifdef VURUREDU_WINDOW_X11
#include <X11/Xlib.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/display/common/display_module.h"
#include "platform/display/common/input_events.h"
#include "platform/display/window/png.h"
#include "platform/display/window/window_screen.h"
#include "platform/host/exit_status.h"

namespace w16 {

namespace {

// The VGA screen: the desktop's size at the start and its least size.
constexpr int kStartWidth = 640;
constexpr int kStartHeight = 480;

// The host window's class (WM_CLASS under X11, the application ID under
// Wayland): the desktop ID, which names the menu entry and its
// StartupWMClass, so that the desktop knows the window for the entry's.
constexpr const char* kWindowClass = VURUREDU_DESKTOP_ID;
// The host window's title while no dialog is active.
constexpr const char* kDefaultTitle = "vururedu";

// Room left on the screen for the window manager's frame and title bar
// when the opening scale is chosen.
constexpr int kDecorationRoom = 40;

// The desktop is drawn in whole multiples of its pixels, as large as the
// host window holds at least 640x480 of them.
int scale_for(int width, int height) {
  return std::max(1, std::min(width / kStartWidth, height / kStartHeight));
}

// The largest whole scale whose window fits the usable part of the screen
// (at least 1).
int opening_scale() {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  return scale_for(usable.w, usable.h - kDecorationRoom);
}

// The program's texts are Latin-1; the host window's title is UTF-8.
std::string utf8_of(const std::string& latin1) {
  std::string out;
  for (unsigned char c : latin1) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The class icon as the host window's icon: its pixels, transparent where
// its mask lets the background through. nullptr when SDL cannot make it.
SDL_Surface* icon_surface(const IconResource& icon) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(
      0, icon.width, icon.height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return nullptr;
  SDL_LockSurface(surface);
  for (int row = 0; row < icon.height; ++row) {
    auto* line = reinterpret_cast<Uint32*>(
        static_cast<Uint8*>(surface->pixels) + row * surface->pitch);
    for (int col = 0; col < icon.width; ++col) {
      const int i = row * icon.width + col;
      const bool clear = icon.mask && icon.mask[i];
      line[col] = clear ? 0 : 0xFF000000u | palette_colour(icon.pixels[i]);
    }
  }
  SDL_UnlockSurface(surface);
  return surface;
}

// The video drivers to try, from the desktops that the environment names;
// the message when none of them opens.
struct Desktops {
  std::string drivers;
  std::string names;
};
Desktops desktops_of(const DisplayEnvironment& env) {
  Desktops d;
  if (!env.x_display.empty()) {
    d.drivers = "x11";
    d.names = "the X display " + env.x_display;
  }
  if (!env.wayland_display.empty()) {
    d.drivers += d.drivers.empty() ? "wayland" : ",wayland";
    d.names += (d.names.empty() ? "" : " or ") +
               std::string("the Wayland display ") + env.wayland_display;
  }
  return d;
}

// What the SDL thread hands the program.
struct RawEvent {
  enum class Kind : std::uint8_t {
    Key,
    Close,       // Alt+F4: the active dialog
    EndSession,  // the desktop window closed
    Minimize,
    Down,
    Move,
    Up,
    Resize
  } kind;
  WPARAM vk = 0;
  bool shift = false;
  // Down, Move, Up: the pointer on the desktop; Resize: the desktop's new
  // size (both in the desktop's pixels, not the host window's).
  int x = 0, y = 0;
};

bool key_of(const SDL_Keysym& key, WPARAM* vk) {
  switch (key.sym) {
    case SDLK_TAB:
      *vk = VK_TAB;
      return true;
    case SDLK_SPACE:
      *vk = VK_SPACE;
      return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      *vk = VK_RETURN;
      return true;
    case SDLK_ESCAPE:
      *vk = VK_ESCAPE;
      return true;
    case SDLK_LEFT:
      *vk = VK_LEFT;
      return true;
    case SDLK_RIGHT:
      *vk = VK_RIGHT;
      return true;
    case SDLK_UP:
      *vk = VK_UP;
      return true;
    case SDLK_DOWN:
      *vk = VK_DOWN;
      return true;
    default:
      return false;
  }
}

// The fonts live before the screen that draws with them.
struct FontHolder {
  WindowFonts fonts;
};

class WindowDisplay;
WindowDisplay* g_open = nullptr;

class WindowDisplay : private FontHolder, public WindowScreen {
 public:
  explicit WindowDisplay(WindowFonts loaded)
      : FontHolder{std::move(loaded)},
        WindowScreen(kStartWidth, kStartHeight, fonts) {}
  ~WindowDisplay() override { restore(); }

  bool open(const DisplayEnvironment& env, std::string* error);

  int input_fd() override { return wake_fd_; }
  bool read_input(InputEvent* event) override;
  void restore() override;
  // A frame goes out when the program waits for input, or looks for it
  // (read_input), never from the middle of a paint.
  void present(bool idle) override {
    if (idle) WindowScreen::present(true);
  }
  // The SDL thread: the X connection or the desktop window is gone. Takes
  // no lock (it may come from inside an X call made under one).
  void lose(const char* why);
  // The SDL thread is closing the desktop window and SDL: X errors about
  // the window are its own doing then.
  bool closing() const { return closing_.load(); }
  // lose() when called on the SDL thread; false (nothing done) elsewhere.
  bool lose_on_sdl_thread(const char* why) {
    if (std::this_thread::get_id() != thread_.get_id()) return false;
    lose(why);
    return true;
  }

 private:
  void push() override;
  void screenshot(const Pixmap& picture);
  // The SDL thread: SDL and the desktop window started (the error, if
  // any), then each event until the stop event.
  void run();
  std::string start_sdl();
  void handle(const SDL_Event& e, bool* left_down);
  void show_frame();
  void post(const RawEvent& e);
  void watch_x();
  void catch_x_errors();

  bool up_ = false;
  int wake_fd_ = -1;
  // Set once by the SDL thread when the desktop window is lost; the
  // program hears of it at its next look for input.
  std::atomic<const char*> lost_{nullptr};
  std::atomic<bool> closing_{false};
  bool lost_told_ = false;
  // The SDL thread's: desktop pixels are drawn scale_ x scale_ each.
  int scale_ = 1;
  unsigned long x_window_ = 0;
  std::string shot_pattern_;
  int shot_number_ = 0;
  Desktops desktops_;
  // What the SDL thread has given the host window.
  std::string shown_title_;
  const IconResource* shown_icon_ = nullptr;

  std::thread thread_;
  std::mutex mutex_;  // guards everything below
  std::condition_variable started_;
  bool starting_ = true;
  std::string start_error_;
  bool running_ = false;   // SDL is up on the thread
  bool sdl_done_ = false;  // the thread has closed SDL and is ending
  std::condition_variable ended_;
  std::deque<RawEvent> events_;
  Pixmap front_;             // the latest frame
  std::string front_title_;  // its title and icon
  const IconResource* front_icon_ = nullptr;
  bool frame_posted_ = false;  // an SDL event for it is on its way
  Uint32 frame_event_ = 0, stop_event_ = 0;
  SDL_Window* window_ = nullptr;  // the SDL thread's
};

bool WindowDisplay::open(const DisplayEnvironment& env, std::string* error) {
  wake_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake_fd_ < 0) {
    *error = "cannot make the window display's wake-up descriptor";
    return false;
  }
  shot_pattern_ = env.screenshot;
  desktops_ = desktops_of(env);
  // SDL takes the window's class from its environment only, read when its
  // video starts; a class set there by the user is kept.
  setenv("SDL_VIDEO_X11_WMCLASS", kWindowClass, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", kWindowClass, 0);
  thread_ = std::thread([this] { run(); });
  std::unique_lock<std::mutex> lock(mutex_);
  started_.wait(lock, [this] { return !starting_; });
  if (!running_) {
    *error = start_error_;
    lock.unlock();
    thread_.join();
    ::close(wake_fd_);
    wake_fd_ = -1;
    return false;
  }
  up_ = true;
  return true;
}

void WindowDisplay::post(const RawEvent& e) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(e);
  }
  std::uint64_t one = 1;
  ssize_t ignored = ::write(wake_fd_, &one, sizeof one);
  (void)ignored;
}

void WindowDisplay::run() {
  std::string error = start_sdl();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    starting_ = false;
    running_ = error.empty();
    start_error_ = error;
  }
  started_.notify_all();
  if (!error.empty()) return;

  bool left_down = false;
  for (;;) {
    SDL_Event e;
    if (!SDL_WaitEvent(&e)) continue;
    if (e.type == stop_event_) {
      closing_ = true;
      break;
    }
    if (e.type == frame_event_) {
      show_frame();
      continue;
    }
    handle(e, &left_down);
  }
  SDL_DestroyWindow(window_);
  window_ = nullptr;
  SDL_Quit();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    sdl_done_ = true;
  }
  ended_.notify_all();
}

std::string WindowDisplay::start_sdl() {
  // SDL must leave SIGINT and SIGTERM to their default: the platform's own
  // exit paths are what end the program.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // The desktops that the environment names, and only those: without one
  // SDL would fall back to the console's frame buffer, and a Wayland
  // library tried without a Wayland display writes its own complaint.
  // SDL_VIDEODRIVER in the environment still decides.
  const bool chosen = SDL_GetHint(SDL_HINT_VIDEODRIVER) != nullptr;
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, desktops_.drivers.c_str(),
                          SDL_HINT_DEFAULT);
  catch_x_errors();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::string error =
        chosen || desktops_.names.empty()
            ? std::string("cannot open a desktop window: ") + SDL_GetError()
            : "cannot open a desktop window on " + desktops_.names;
    SDL_Quit();  // what SDL holds for its hints
    return error;
  }
  Uint32 first = SDL_RegisterEvents(2);
  // As large as the screen holds in whole multiples of the desktop.
  scale_ = opening_scale();
  shown_title_ = kDefaultTitle;
  window_ = SDL_CreateWindow(kDefaultTitle, SDL_WINDOWPOS_UNDEFINED,
                             SDL_WINDOWPOS_UNDEFINED, kStartWidth * scale_,
                             kStartHeight * scale_, SDL_WINDOW_RESIZABLE);
  if (first == static_cast<Uint32>(-1) || !window_) {
    std::string error =
        std::string("cannot open a desktop window: ") + SDL_GetError();
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    SDL_Quit();
    return error;
  }
  // The desktop is never smaller than the VGA screen.
  SDL_SetWindowMinimumSize(window_, kStartWidth, kStartHeight);
  frame_event_ = first;
  stop_event_ = first + 1;
  watch_x();
  return "";
}

#ifdef VURUREDU_WINDOW_X11
// Xlib's handlers are the process's, and SDL's thread is the only one that
// talks to the X server: they reach the display through this.
WindowDisplay* g_x_owner = nullptr;

int on_x_error(::Display*, XErrorEvent* e) {
  // A window or drawable that is no more: ours was destroyed from outside.
  // Any other error is SDL's own business; nothing is printed either way.
  // While SDL closes, a wake-up that its other connection sent to the
  // window as it went is answered with BadWindow: that is no loss.
  if (g_x_owner && !g_x_owner->closing() &&
      (e->error_code == BadWindow || e->error_code == BadDrawable))
    g_x_owner->lose("destroyed");
  return 0;
}

int on_x_io_error(::Display*) {
  // The connection is gone (the X server ended, or killed this client).
  // Xlib exits when this returns; the program must end its own way, so the
  // SDL thread waits here for the process to end. Once the loss is known
  // the program's thread makes no X call (through SDL's wake-ups), but it
  // may meet the loss first: it can only end at once then.
  if (g_x_owner && g_x_owner->lose_on_sdl_thread("the desktop is gone"))
    for (;;) pause();
  std::fprintf(stderr, "vururedu: the desktop window is lost (%s)\n",
               "the desktop is gone");
  std::exit(kExitPlatformError);
}
#endif

// Xlib's error handler from before SDL starts is the one that SDL puts back
// as it closes, when the errors of its last requests come in: it must be
// this one, not Xlib's default, which prints the error and exits.
void WindowDisplay::catch_x_errors() {
#ifdef VURUREDU_WINDOW_X11
  g_x_owner = this;
  XSetErrorHandler(on_x_error);
#endif
}

void WindowDisplay::watch_x() {
#ifdef VURUREDU_WINDOW_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11)
    return;
  x_window_ = info.info.x11.window;
  g_x_owner = this;
  XSetErrorHandler(on_x_error);
  XSetIOErrorHandler(on_x_io_error);
  // A DestroyNotify of the window itself comes as a window-system event.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#endif
}

void WindowDisplay::lose(const char* why) {
  const char* expected = nullptr;
  if (!lost_.compare_exchange_strong(expected, why)) return;
  std::uint64_t one = 1;
  ssize_t ignored = ::write(wake_fd_, &one, sizeof one);
  (void)ignored;
  ended_.notify_all();  // restore() looks again within its wait
}

void WindowDisplay::handle(const SDL_Event& e, bool* left_down) {
  switch (e.type) {
    case SDL_QUIT:
      post({RawEvent::Kind::EndSession});
      break;
#ifdef VURUREDU_WINDOW_X11
    case SDL_SYSWMEVENT:
      if (e.syswm.msg && e.syswm.msg->subsystem == SDL_SYSWM_X11) {
        const XEvent& x = e.syswm.msg->msg.x11.event;
        if (x.type == DestroyNotify && x.xdestroywindow.window == x_window_)
          lose("destroyed");
      }
      break;
#endif
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        scale_ = scale_for(e.window.data1, e.window.data2);
        RawEvent r{RawEvent::Kind::Resize};
        r.x = std::max(kStartWidth, e.window.data1 / scale_);
        r.y = std::max(kStartHeight, e.window.data2 / scale_);
        post(r);
        show_frame();
      } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
        show_frame();
      } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        post({RawEvent::Kind::EndSession});
      }
      break;
    case SDL_KEYDOWN: {
      const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
      if (e.key.keysym.sym == SDLK_F4 && alt) {
        post({RawEvent::Kind::Close});
        break;
      }
      if (e.key.keysym.sym == SDLK_F9 || (e.key.keysym.sym == SDLK_m && alt)) {
        post({RawEvent::Kind::Minimize});
        break;
      }
      RawEvent r{RawEvent::Kind::Key};
      if (!key_of(e.key.keysym, &r.vk)) break;
      r.shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
      post(r);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT) {
        *left_down = e.type == SDL_MOUSEBUTTONDOWN;
        RawEvent r{*left_down ? RawEvent::Kind::Down : RawEvent::Kind::Up};
        r.x = e.button.x / scale_;
        r.y = e.button.y / scale_;
        post(r);
      }
      break;
    case SDL_MOUSEMOTION:
      if (*left_down) {
        RawEvent r{RawEvent::Kind::Move};
        r.x = e.motion.x / scale_;
        r.y = e.motion.y / scale_;
        post(r);
      }
      break;
    default:
      break;
  }
}

void WindowDisplay::show_frame() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return;
  // The lock is held only while the frame is copied into the surface's
  // memory, never across an X call: an X call that finds the connection
  // gone never returns (on_x_io_error), and the program must not wait for
  // it.
  std::unique_lock<std::mutex> lock(mutex_);
  frame_posted_ = false;
  const std::string title = front_title_;
  const IconResource* icon = front_icon_;
  SDL_FillRect(surface, nullptr,
               SDL_MapRGB(surface->format, (look::kDesktop >> 16) & 0xFF,
                          (look::kDesktop >> 8) & 0xFF, look::kDesktop & 0xFF));
  if (front_.width() > 0 && front_.height() > 0) {
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<Pixel*>(front_.pixels().data()), front_.width(),
        front_.height(), 32, front_.width() * 4, SDL_PIXELFORMAT_RGB888);
    if (frame) {
      if (scale_ == 1) {
        SDL_BlitSurface(frame, nullptr, surface, nullptr);
      } else {
        // Whole multiples, each desktop pixel a square: the bitmap font
        // stays sharp.
        SDL_Rect to{0, 0, front_.width() * scale_, front_.height() * scale_};
        SDL_BlitScaled(frame, nullptr, surface, &to);
      }
      SDL_FreeSurface(frame);
    }
  }
  lock.unlock();
  SDL_UpdateWindowSurface(window_);
  if (!title.empty() && title != shown_title_) {
    shown_title_ = title;
    SDL_SetWindowTitle(window_, utf8_of(title).c_str());
  }
  if (icon && icon != shown_icon_) {
    shown_icon_ = icon;
    if (SDL_Surface* image = icon_surface(*icon)) {
      SDL_SetWindowIcon(window_, image);
      SDL_FreeSurface(image);
    }
  }
}

void WindowDisplay::push() {
  if (!up_) return;
  const Pixmap& picture = this->picture();
  // The host window is titled as the active dialog; while none is active
  // it keeps the title it has.
  std::string title = active_caption();
  const IconResource* icon = class_icon();
  bool wake;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    front_ = picture;
    if (!title.empty()) front_title_ = title;
    if (icon) front_icon_ = icon;
    // Once the desktop window is lost SDL's wake-up would be an X call.
    wake = !frame_posted_ && running_ && !lost_.load();
    frame_posted_ = true;
  }
  if (wake) {
    SDL_Event e{};
    e.type = frame_event_;
    SDL_PushEvent(&e);
  }
  if (!shot_pattern_.empty()) screenshot(picture);
}

void WindowDisplay::screenshot(const Pixmap& picture) {
  std::string error;
  if (!write_png(screenshot_name(shot_pattern_, ++shot_number_), picture,
                 &error)) {
    std::fprintf(stderr, "vururedu: W16_SCREENSHOT: %s; no more screenshots\n",
                 error.c_str());
    shot_pattern_.clear();
  }
}

bool WindowDisplay::read_input(InputEvent* event) {
  if (!up_) return false;
  // A busy program looks for input often, and only between messages (a
  // paint and the 3-D look that it posts are both done by then): the one
  // place, with the wait for input, where a frame is pushed.
  WindowScreen::present(false);
  std::uint64_t count;
  while (::read(wake_fd_, &count, sizeof count) > 0) {
  }
  if (const char* why = lost_.load(); why && !lost_told_) {
    lost_told_ = true;
    std::fprintf(stderr, "vururedu: the desktop window is lost (%s)\n", why);
    *event = input_event(InputEvent::Kind::Lost);
    return true;
  }
  for (;;) {
    RawEvent r;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (events_.empty()) return false;
      r = events_.front();
      events_.pop_front();
    }
    POINT at{static_cast<std::int16_t>(r.x), static_cast<std::int16_t>(r.y)};
    POINT click;
    switch (r.kind) {
      case RawEvent::Kind::Key:
        *event = key_event(r.vk, r.shift);
        return true;
      case RawEvent::Kind::Close:
        *event = input_event(InputEvent::Kind::Close);
        return true;
      case RawEvent::Kind::EndSession:
        *event = input_event(InputEvent::Kind::EndSession);
        return true;
      case RawEvent::Kind::Minimize:
        *event = input_event(InputEvent::Kind::Minimize);
        return true;
      case RawEvent::Kind::Resize:
        resize(r.x, r.y);
        *event = input_event(InputEvent::Kind::Resize);
        return true;
      case RawEvent::Kind::Down:
        if (!mouse_down(at)) break;
        *event = press_event(at);
        return true;
      case RawEvent::Kind::Move:
        mouse_move(at);
        break;
      case RawEvent::Kind::Up:
        if (!mouse_up(at, &click)) break;
        *event = click_event(click);
        return true;
    }
  }
}

void WindowDisplay::restore() {
  if (!up_) return;
  up_ = false;
  bool stop;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop = running_ && !lost_.load();
    running_ = false;
  }
  if (stop) {
    SDL_Event e{};
    e.type = stop_event_;
    SDL_PushEvent(&e);
  }
  // An exit that starts on the SDL thread itself cannot wait for that
  // thread, nor for one whose X connection is gone, now or while it closes
  // the window (it waits in Xlib's handler for the end): the thread is
  // waited for until it has ended or the connection is found gone.
  bool joined = false;
  if (std::this_thread::get_id() != thread_.get_id() && thread_.joinable()) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!sdl_done_ && !lost_.load())
      ended_.wait_for(lock, std::chrono::milliseconds(50));
    joined = sdl_done_;
  }
  if (joined) {
    thread_.join();
    ::close(wake_fd_);
    wake_fd_ = -1;
  } else if (thread_.joinable()) {
    thread_.detach();  // the process is ending; its descriptor stays
  }
  if (g_open == this) g_open = nullptr;
}

}  // namespace

std::string screenshot_name(const std::string& pattern, int number) {
  std::size_t at = pattern.find('%');
  while (at != std::string::npos) {
    std::size_t end = at + 1;
    while (end < pattern.size() && pattern[end] >= '0' && pattern[end] <= '9')
      ++end;
    if (end < pattern.size() && pattern[end] == 'd' && end - at <= 3) {
      int width = end > at + 1
                      ? std::atoi(pattern.substr(at + 1, end - at - 1).c_str())
                      : 0;
      std::string digits = std::to_string(number);
      if (static_cast<int>(digits.size()) < width)
        digits.insert(0, width - digits.size(), '0');
      return pattern.substr(0, at) + digits + pattern.substr(end + 1);
    }
    at = pattern.find('%', at + 1);
  }
  return pattern;
}

std::unique_ptr<Display> make_window_display(const DisplayEnvironment& env,
                                             std::string* error) {
  std::string ignored;
  if (!error) error = &ignored;
  if (g_open) {
    *error = "the window display is open already";
    return nullptr;
  }
  if (!env.desktop) {
    *error =
        "no desktop to open a window on ($DISPLAY and $WAYLAND_DISPLAY are "
        "unset); use --display headless for a run without a screen";
    return nullptr;
  }
  const char* headless = "; use --display headless for a run without a screen";
  WindowFonts fonts;
  if (!load_window_fonts(&fonts, error)) {
    *error += headless;
    return nullptr;
  }
  auto display = std::make_unique<WindowDisplay>(std::move(fonts));
  if (!display->open(env, error)) {
    *error += headless;
    return nullptr;
  }
  g_open = display.get();
  return display;
}

Display* open_window_display(const DisplayEnvironment& env,
                             std::string* error) {
  // Never destroyed, not even at exit: the SDL thread of a desktop window
  // that was lost from outside cannot be waited for (restore() leaves it
  // running), and it uses the display until the process is gone.
  static Display* display = nullptr;
  if (display) {
    if (error) *error = "the window display is open already";
    return nullptr;
  }
  display = make_window_display(env, error).release();
  return display;
}

}  // namespace w16
