// tty_display.cpp: the terminal behind the composed screen: each change
// sent as one frame in one write, raw input decoded here, and the terminal
// given back on every end.
#include "platform/display/tty/tty_display.h"

#include <fcntl.h>
#include <langinfo.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/timerfd.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/display/common/input_events.h"
#include "platform/display/tty/tty_frame.h"
#include "platform/display/tty/tty_input.h"
#include "platform/display/tty/tty_restore.h"
#include "platform/display/tty/tty_screen.h"
#include "platform/display/tty/tty_terminfo.h"

namespace w16 {

namespace {

constexpr long kEscapeDelayNs = 25'000'000;

// The left button's press, its moves while held (so that a button shows
// pressed only while the pointer is on it) and its release, as SGR
// reports.
const char kMouseOn[] = "\033[?1002h\033[?1006h";
const char kMouseOff[] = "\033[?1006l\033[?1002l";

class TtyDisplay;
TtyDisplay* g_display = nullptr;  // the open display (one at a time)
int g_wake_write = -1;            // the resize handler's wake-up
std::atomic<bool> g_resized{false};

void on_resize(int) {
  g_resized = true;
  if (g_wake_write >= 0) {
    int saved = errno;
    char c = 'r';
    ssize_t ignored = write(g_wake_write, &c, 1);
    (void)ignored;
    errno = saved;
  }
}

// Ctrl-Z (SIGTSTP): the terminal is given back while the program is
// stopped, and taken again, redrawn whole, when it goes on. What the
// handler needs is set before it is installed.
struct Suspend {
  int fd = -1;
  termios saved{}, shown{};  // the modes before the display, and its own
  bool have_modes = false;
  const char* leave = nullptr;  // the bytes that give the terminal back
  std::size_t leave_length = 0;
} g_suspend;
std::atomic<bool> g_resumed{false};

void on_stop(int sig) {
  int saved_errno = errno;
  if (g_suspend.fd >= 0) {
    ssize_t ignored =
        write(g_suspend.fd, g_suspend.leave, g_suspend.leave_length);
    (void)ignored;
    if (g_suspend.have_modes)
      tcsetattr(g_suspend.fd, TCSADRAIN, &g_suspend.saved);
  }
  // Stop as the signal's default does; the handler goes on once continued.
  struct sigaction stop {
  }, mine{};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(sig, &stop, &mine);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, sig);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(sig);
  sigaction(sig, &mine, nullptr);
  if (g_suspend.fd >= 0 && g_suspend.have_modes)
    tcsetattr(g_suspend.fd, TCSADRAIN, &g_suspend.shown);
  g_resumed = true;
  if (g_wake_write >= 0) {
    char c = 'c';
    ssize_t ignored = write(g_wake_write, &c, 1);
    (void)ignored;
  }
  errno = saved_errno;
}

bool write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

class TtyDisplay : public TtyScreen {
 public:
  TtyDisplay(TtyTheme theme, int width, int height)
      : TtyScreen(width, height, theme) {}
  ~TtyDisplay() override { restore(); }

  bool open(const DisplayEnvironment& env, bool unicode, std::string* error);

  int input_fd() override { return epoll_fd_; }
  bool read_input(InputEvent* event) override;
  void restore() override;
  // What each notice said is kept, for the terminal once the dialogs are
  // gone: it says what the run did after the screen is given back.
  void window_shown(bool notice, const std::string& caption,
                    const std::vector<std::string>& statics) override {
    if (notice) said_ += notice_line(statics);
  }

 private:
  // The steps of open(): the terminal's descriptors; its description, for a
  // terminal that can place the cursor; its modes; the reset that every
  // end writes; the wake-ups that input_fd gathers.
  bool open_terminal(std::string* error);
  void set_modes();
  void arm_restore(const std::string& temp_dir);
  void open_wakeups();

  void push() override;
  bool take_resize(InputEvent* event);
  // What a decoded event gives USER, if anything.
  bool hand_over(const TtyEvent& e, InputEvent* event);

  bool up_ = false;
  int tty_out_ = -1;
  int tty_in_ = -1;  // the terminal again, non-blocking, for input
  int epoll_fd_ = -1, wake_read_ = -1, timer_fd_ = -1;
  bool timer_armed_ = false;
  termios saved_modes_{};
  bool have_modes_ = false;
  std::string leave_;  // what gives the terminal back
  std::string stop_leave_;
  InputDecoder decoder_;
  std::optional<FrameWriter> frames_;
  std::string said_;  // the notices' lines
  struct sigaction old_winch_ = {}, old_stop_ = {};
  bool stop_handled_ = false;
};

bool TtyDisplay::open(const DisplayEnvironment& env, bool unicode,
                      std::string* error) {
  if (!open_terminal(error)) return false;
  TerminalDescription description;
  if (!load_terminal(tty_out_, env.term, !env.no_color, &description, error)) {
    ::close(tty_out_);
    ::close(tty_in_);
    tty_out_ = tty_in_ = -1;
    return false;
  }
  tty_restore::save_modes(tty_out_);
  have_modes_ = tcgetattr(tty_out_, &saved_modes_) == 0;
  set_modes();
  // NO_COLOR (set and not empty) asks for no colours at all: focus and the
  // default button are then shown by reverse video.
  set_theme(make_theme(description.strings.colours, unicode));
  // Nothing is written until the first frame, which opens the screen.
  description.strings.enter = description.enter_screen + kMouseOn;
  description.strings.ascii = !unicode;
  if (description.strings.colours >= 256) {
    // The greys of the 3-D look apart from each other in every common
    // palette: a face of grey 250, a light edge of 255 and a dark one of
    // 240 (the 16-colour white and bright white are nearly one colour in
    // many terminals' palettes).
    std::vector<std::uint8_t>& p = description.strings.palette;
    for (int i = 0; i < 16; ++i) p.push_back(static_cast<std::uint8_t>(i));
    p[7] = 250;
    p[8] = 240;
    p[15] = 255;
  }
  leave_ = std::string(kMouseOff) + description.leave_screen;
  frames_.emplace(std::move(description.strings));
  // From here on every end of the program gives the terminal back.
  arm_restore(env.temp_dir);
  open_wakeups();

  struct sigaction winch {};
  winch.sa_handler = on_resize;
  winch.sa_flags = SA_RESTART;
  sigemptyset(&winch.sa_mask);
  sigaction(SIGWINCH, &winch, &old_winch_);
  // Ctrl-Z, unless stopping is ignored (a shell without job control).
  g_suspend.fd = tty_out_;
  // CAN first: it ends a sequence that the stop may have cut in half.
  stop_leave_ = "\x18" + leave_;
  g_suspend.leave = stop_leave_.c_str();
  g_suspend.leave_length = stop_leave_.size();
  sigaction(SIGTSTP, nullptr, &old_stop_);
  if (old_stop_.sa_handler != SIG_IGN) {
    struct sigaction stop {};
    stop.sa_handler = on_stop;
    stop.sa_flags = SA_RESTART;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, nullptr);
    stop_handled_ = true;
  }

  up_ = true;
  g_display = this;
  // The size may have changed between the probe and now.
  winsize size{};
  if (ioctl(tty_out_, TIOCGWINSZ, &size) == 0 && size.ws_row && size.ws_col &&
      (size.ws_row != height() || size.ws_col != width()))
    resize(size.ws_col, size.ws_row);
  return true;
}

bool TtyDisplay::open_terminal(std::string* error) {
  const char* headless = "; use --display headless for a run without a screen";
  tty_out_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty_out_ < 0) {
    *error = std::string("cannot open the terminal /dev/tty: ") +
             std::strerror(errno) + headless;
    return false;
  }
  tty_in_ = ::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (tty_in_ < 0) {
    *error = std::string("cannot open the terminal /dev/tty") + headless;
    ::close(tty_out_);
    tty_out_ = -1;
    return false;
  }
  return true;
}

void TtyDisplay::set_modes() {
  if (!have_modes_) return;
  // Keys as they are typed, unechoed, Enter as CR; Ctrl-C still interrupts.
  termios modes = saved_modes_;
  modes.c_lflag &= ~(ICANON | ECHO | IEXTEN);
  modes.c_iflag &= ~(ICRNL | INLCR | IXON);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  tcsetattr(tty_out_, TCSADRAIN, &modes);
  g_suspend.saved = saved_modes_;
  g_suspend.shown = modes;
  g_suspend.have_modes = true;
}

void TtyDisplay::arm_restore(const std::string& temp_dir) {
  // The reset that a signal handler writes. It opens with CAN, which ends
  // an escape sequence that the signal may have cut in half.
  tty_restore::arm(std::string("\x18") + leave_, temp_dir);
}

void TtyDisplay::open_wakeups() {
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    wake_read_ = pipe_fds[0];
    g_wake_write = pipe_fds[1];
  }
  timer_fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  epoll_fd_ = epoll_create1(EPOLL_CLOEXEC);
  for (int fd : {tty_in_, wake_read_, timer_fd_}) {
    if (fd < 0 || epoll_fd_ < 0) continue;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &ev);
  }
}

// One frame, one write.
void TtyDisplay::push() {
  if (!up_ || !frames_) return;
  std::string bytes = frames_->frame(screen());
  if (!bytes.empty()) write_all(tty_out_, bytes);
}

bool TtyDisplay::take_resize(InputEvent* event) {
  if (!g_resized.exchange(false)) return false;
  winsize size{};
  if (ioctl(tty_out_, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 ||
      size.ws_col == 0)
    return false;
  resize(size.ws_col, size.ws_row);
  if (frames_) frames_->invalidate();
  event->kind = InputEvent::Kind::Resize;
  return true;
}

bool TtyDisplay::hand_over(const TtyEvent& e, InputEvent* event) {
  if (e.kind == TtyEvent::Kind::Redraw) {
    if (frames_) frames_->invalidate();
    touch();
    push_now();
    return false;
  }
  // A dialog too large for the terminal is not drawn: nothing may act on
  // what the terminal cannot show (a resize and Ctrl-C still do).
  if (size_needed().x > 0) {
    cancel_press();
    return false;
  }
  POINT click;
  switch (e.kind) {
    case TtyEvent::Kind::Key:
      *event = key_event(e.vk, e.shift);
      return true;
    case TtyEvent::Kind::Press:
      if (!mouse_down(e.at)) return false;
      *event = press_event(e.at);
      return true;
    case TtyEvent::Kind::Move:
      mouse_move(e.at);
      return false;
    case TtyEvent::Kind::Release:
      if (!mouse_up(e.at, &click)) return false;
      *event = click_event(click);
      return true;
    case TtyEvent::Kind::Minimize:
      *event = input_event(InputEvent::Kind::Minimize);
      return true;
    case TtyEvent::Kind::Redraw:
      break;
  }
  return false;
}

bool TtyDisplay::read_input(InputEvent* event) {
  if (!up_) return false;
  present_busy();  // a busy program looks for input often: keep up with it
  if (wake_read_ >= 0) {
    char drain[64];
    while (::read(wake_read_, drain, sizeof drain) > 0) {
    }
  }
  if (g_resumed.exchange(false) && frames_) {
    // Back from a stop: the screen opened and drawn again whole, at the
    // size the terminal has now.
    frames_->reopen();
    g_resized = true;
    touch();
  }
  if (take_resize(event)) return true;
  if (timer_armed_) {
    std::uint64_t expirations = 0;
    if (::read(timer_fd_, &expirations, sizeof expirations) > 0) {
      timer_armed_ = false;
      decoder_.flush_escape();
    }
  }
  char bytes[256];
  ssize_t n;
  bool fed = false;
  while ((n = ::read(tty_in_, bytes, sizeof bytes)) > 0) {
    decoder_.feed(bytes, static_cast<std::size_t>(n));
    fed = true;
  }
  TtyEvent e;
  while (decoder_.next(&e))
    if (hand_over(e, event)) return true;
  // A press, a move or a redraw may have changed the screen.
  if (dirty()) push_now();
  // A sequence begun and not ended gets the delay from its newest byte; the
  // timer is stopped once none waits, so it never cuts short one that
  // begins later.
  bool pending = decoder_.escape_pending();
  if (timer_fd_ >= 0 && (pending ? fed || !timer_armed_ : timer_armed_)) {
    itimerspec when{};
    if (pending) when.it_value.tv_nsec = kEscapeDelayNs;
    timerfd_settime(timer_fd_, 0, &when, nullptr);
    timer_armed_ = pending;
  }
  return false;
}

void TtyDisplay::restore() {
  if (!up_) return;
  up_ = false;
  bool already = !tty_restore::disarm();
  sigaction(SIGWINCH, &old_winch_, nullptr);
  if (stop_handled_) sigaction(SIGTSTP, &old_stop_, nullptr);
  stop_handled_ = false;
  g_suspend = Suspend{};
  if (!already) {
    write_all(tty_out_, leave_);
    if (have_modes_) tcsetattr(tty_out_, TCSADRAIN, &saved_modes_);
  }
  std::fflush(stdout);
  std::fflush(stderr);
  if (!already) {
    tty_restore::give_back_output();
    std::fputs(said_.c_str(), stderr);
    std::fflush(stderr);
  }
  frames_.reset();
  unload_terminal();
  for (int* fd : {&tty_out_, &tty_in_, &epoll_fd_, &wake_read_, &timer_fd_,
                  &g_wake_write})
    if (*fd >= 0) ::close(*fd), *fd = -1;
  if (g_display == this) g_display = nullptr;
}

}  // namespace

std::unique_ptr<Display> make_tty_display(const DisplayEnvironment& env,
                                          std::string* error) {
  std::string ignored;
  if (!error) error = &ignored;
  if (g_display) {
    *error = "the terminal display is open already";
    return nullptr;
  }
  std::setlocale(LC_CTYPE, "");
  bool unicode = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  // The theme needs the colours, known once the terminal's description is
  // read, so the screen starts at a guess and is corrected in open().
  winsize size{};
  int probe = ::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (probe >= 0) {
    ioctl(probe, TIOCGWINSZ, &size);
    ::close(probe);
  }
  int cols = size.ws_col ? size.ws_col : 80,
      rows = size.ws_row ? size.ws_row : 24;
  auto display =
      std::make_unique<TtyDisplay>(make_theme(16, unicode), cols, rows);
  if (!display->open(env, unicode, error)) return nullptr;
  return display;
}

}  // namespace w16

namespace w16 {

Display* open_tty_display(const DisplayEnvironment& env, std::string* error) {
  static std::unique_ptr<Display> display;
  if (display) {
    if (error) *error = "the terminal display is open already";
    return nullptr;
  }
  display = make_tty_display(env, error);
  return display.get();
}

bool tty_wanted(const DisplayEnvironment&) { return isatty(0) && isatty(1); }

}  // namespace w16
