// window_display.cpp: the desktop window through SDL2 on a thread of its
// own, and the hand-over of input and frames between it and the program.
#include "platform/display/window/window_display.h"

#include <SDL.h>
#include <sys/eventfd.h>
#include <unistd.h>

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

namespace w16 {

namespace {

constexpr int kStartWidth = 640;  // the VGA screen
constexpr int kStartHeight = 480;

// What the SDL thread hands the program.
struct RawEvent {
  enum class Kind : std::uint8_t {
    Key,
    Close,
    Minimize,
    Down,
    Move,
    Up,
    Resize
  } kind;
  WPARAM vk = 0;
  bool shift = false;
  int x = 0, y = 0;  // Down, Move, Up: pointer; Resize: the new size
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

  bool open(const std::string& screenshot, std::string* error);

  int input_fd() override { return wake_fd_; }
  bool read_input(InputEvent* event) override;
  void restore() override;

 private:
  void push() override;
  void screenshot(const Pixmap& picture);
  // The SDL thread: SDL and the desktop window started (the error, if
  // any), then each event until the stop event.
  void run(int width, int height);
  std::string start_sdl(int width, int height);
  void handle(const SDL_Event& e, bool* left_down);
  void show_frame();
  void post(const RawEvent& e);

  bool up_ = false;
  int wake_fd_ = -1;
  std::string shot_pattern_;
  int shot_number_ = 0;

  std::thread thread_;
  std::mutex mutex_;  // guards everything below
  std::condition_variable started_;
  bool starting_ = true;
  std::string start_error_;
  bool running_ = false;  // SDL is up on the thread
  std::deque<RawEvent> events_;
  Pixmap front_;               // the latest frame
  bool frame_posted_ = false;  // an SDL event for it is on its way
  Uint32 frame_event_ = 0, stop_event_ = 0;
  SDL_Window* window_ = nullptr;  // the SDL thread's
};

bool WindowDisplay::open(const std::string& screenshot, std::string* error) {
  wake_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake_fd_ < 0) {
    *error = "cannot make the window display's wake-up descriptor";
    return false;
  }
  shot_pattern_ = screenshot;
  thread_ = std::thread([this] { run(kStartWidth, kStartHeight); });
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

void WindowDisplay::run(int width, int height) {
  std::string error = start_sdl(width, height);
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
    if (e.type == stop_event_) break;
    if (e.type == frame_event_) {
      show_frame();
      continue;
    }
    handle(e, &left_down);
  }
  SDL_DestroyWindow(window_);
  window_ = nullptr;
  SDL_Quit();
}

std::string WindowDisplay::start_sdl(int width, int height) {
  // SDL must leave SIGINT and SIGTERM to their default: the platform's own
  // exit paths are what end the program.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // A desktop only: without one SDL would fall back to the console's frame
  // buffer. SDL_VIDEODRIVER in the environment still decides.
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11,wayland",
                          SDL_HINT_DEFAULT);
  if (SDL_Init(SDL_INIT_VIDEO) != 0)
    return std::string("cannot open a desktop window: ") + SDL_GetError();
  Uint32 first = SDL_RegisterEvents(2);
  window_ = SDL_CreateWindow("vururedu", SDL_WINDOWPOS_UNDEFINED,
                             SDL_WINDOWPOS_UNDEFINED, width, height,
                             SDL_WINDOW_RESIZABLE);
  if (first == static_cast<Uint32>(-1) || !window_) {
    std::string error =
        std::string("cannot open a desktop window: ") + SDL_GetError();
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    SDL_Quit();
    return error;
  }
  frame_event_ = first;
  stop_event_ = first + 1;
  return "";
}

void WindowDisplay::handle(const SDL_Event& e, bool* left_down) {
  switch (e.type) {
    case SDL_QUIT:
      post({RawEvent::Kind::Close});
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        RawEvent r{RawEvent::Kind::Resize};
        r.x = e.window.data1;
        r.y = e.window.data2;
        post(r);
        show_frame();
      } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
        show_frame();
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
        r.x = e.button.x;
        r.y = e.button.y;
        post(r);
      }
      break;
    case SDL_MOUSEMOTION:
      if (*left_down) {
        RawEvent r{RawEvent::Kind::Move};
        r.x = e.motion.x;
        r.y = e.motion.y;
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
  std::lock_guard<std::mutex> lock(mutex_);
  frame_posted_ = false;
  SDL_FillRect(surface, nullptr,
               SDL_MapRGB(surface->format, (look::kDesktop >> 16) & 0xFF,
                          (look::kDesktop >> 8) & 0xFF, look::kDesktop & 0xFF));
  if (front_.width() > 0 && front_.height() > 0) {
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<Pixel*>(front_.pixels().data()), front_.width(),
        front_.height(), 32, front_.width() * 4, SDL_PIXELFORMAT_RGB888);
    if (frame) {
      SDL_BlitSurface(frame, nullptr, surface, nullptr);
      SDL_FreeSurface(frame);
    }
  }
  SDL_UpdateWindowSurface(window_);
}

void WindowDisplay::push() {
  if (!up_) return;
  const Pixmap& picture = this->picture();
  bool wake;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    front_ = picture;
    wake = !frame_posted_ && running_;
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
  present(false);  // a busy program looks for input often: keep up with it
  std::uint64_t count;
  while (::read(wake_fd_, &count, sizeof count) > 0) {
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
      case RawEvent::Kind::Minimize:
        if (!minimize_target(&click)) break;
        *event = click_event(click);
        return true;
      case RawEvent::Kind::Resize:
        resize(r.x, r.y);
        *event = input_event(InputEvent::Kind::Resize);
        return true;
      case RawEvent::Kind::Down:
        mouse_down(at);
        break;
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
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (running_) {
      SDL_Event e{};
      e.type = stop_event_;
      SDL_PushEvent(&e);
    }
    running_ = false;
  }
  // An exit that starts on the SDL thread itself (the X server gone) cannot
  // wait for that thread.
  if (std::this_thread::get_id() == thread_.get_id())
    thread_.detach();
  else if (thread_.joinable())
    thread_.join();
  ::close(wake_fd_);
  wake_fd_ = -1;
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
  if (!display->open(env.screenshot, error)) {
    *error += headless;
    return nullptr;
  }
  g_open = display.get();
  return display;
}

Display* open_window_display(const DisplayEnvironment& env,
                             std::string* error) {
  static std::unique_ptr<Display> display;
  if (display) {
    if (error) *error = "the window display is open already";
    return nullptr;
  }
  display = make_window_display(env, error);
  return display.get();
}

}  // namespace w16
