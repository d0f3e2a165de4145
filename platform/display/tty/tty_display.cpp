// tty_display.cpp: the terminal behind the composed screen: ncursesw output,
// raw input decoded here, and the terminal given back on every end.
//
// ncurses is included in this file only; its macros that clash with the
// platform's names are undone right after.
#include "platform/display/tty/tty_display.h"

#include <fcntl.h>
#include <langinfo.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#undef timeout
#undef border
#undef erase
#undef clear
#undef refresh
#undef move
#undef scroll
#undef instr

#include "platform/display/common/input_events.h"
#include "platform/display/tty/tty_input.h"
#include "platform/display/tty/tty_restore.h"
#include "platform/display/tty/tty_screen.h"
#include "platform/host/printable.h"

namespace w16 {

namespace {

constexpr long kEscapeDelayNs = 25'000'000;

const char kMouseOn[] = "\033[?1000h\033[?1006h";
// Synchronised output: a terminal that knows the mode shows what comes
// between the two at once, as one frame; the others ignore a private mode
// they do not know.
const char kBeginFrame[] = "\033[?2026h";
const char kEndFrame[] = "\033[?2026l";
const char kMouseOff[] = "\033[?1006l\033[?1000l";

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

class TtyDisplay : public TtyScreen {
 public:
  TtyDisplay(TtyTheme theme, int width, int height)
      : TtyScreen(width, height, theme) {}
  ~TtyDisplay() override { restore(); }

  bool open(const DisplayEnvironment& env, std::string* error);

  int input_fd() override { return epoll_fd_; }
  bool read_input(InputEvent* event) override;
  void restore() override;

 private:
  // The steps of open(): the terminal's descriptors; ncurses on them, for a
  // terminal that can place the cursor; its modes and colours; the reset
  // that every end writes; the wake-ups that input_fd gathers.
  bool open_terminal(std::string* error);
  bool start_curses(const std::string& term, std::string* error);
  void set_modes(bool no_color);
  void arm_restore(const std::string& temp_dir);
  void open_wakeups();

  void push() override;
  short pair_for(std::uint8_t fg, std::uint8_t bg);
  bool take_resize(InputEvent* event);

  bool up_ = false;
  FILE* tty_file_ = nullptr;
  SCREEN* term_ = nullptr;
  int tty_in_ = -1;  // the terminal again, non-blocking, for input
  int epoll_fd_ = -1, wake_read_ = -1, timer_fd_ = -1;
  bool timer_armed_ = false;
  InputDecoder decoder_;
  std::map<std::pair<int, int>, short> pairs_;
  short next_pair_ = 1;
  int colours_ = 0;
  struct sigaction old_winch_ = {};
};

bool TtyDisplay::open(const DisplayEnvironment& env, std::string* error) {
  if (!open_terminal(error)) return false;
  tty_restore::save_modes(fileno(tty_file_));
  if (!start_curses(env.term, error)) {
    fclose(tty_file_);
    ::close(tty_in_);
    tty_file_ = nullptr;
    tty_in_ = -1;
    return false;
  }
  set_modes(env.no_color);
  // From here on every end of the program gives the terminal back.
  arm_restore(env.temp_dir);
  open_wakeups();

  struct sigaction winch {};
  winch.sa_handler = on_resize;
  winch.sa_flags = SA_RESTART;
  sigemptyset(&winch.sa_mask);
  sigaction(SIGWINCH, &winch, &old_winch_);

  up_ = true;
  g_display = this;
  ::refresh();
  std::fputs(kMouseOn, tty_file_);
  std::fflush(tty_file_);
  // The size may have changed between the probe and now.
  int rows = LINES, cols = COLS;
  if (rows != height() || cols != width()) resize(cols, rows);
  return true;
}

bool TtyDisplay::open_terminal(std::string* error) {
  int out = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (out < 0) {
    *error = std::string("cannot open the terminal /dev/tty: ") +
             std::strerror(errno);
    return false;
  }
  tty_in_ = ::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  tty_file_ = fdopen(out, "w");
  if (tty_in_ < 0 || !tty_file_) {
    *error = "cannot open the terminal /dev/tty";
    if (tty_file_)
      fclose(tty_file_);
    else
      ::close(out);
    if (tty_in_ >= 0) ::close(tty_in_);
    tty_file_ = nullptr;
    tty_in_ = -1;
    return false;
  }
  return true;
}

bool TtyDisplay::start_curses(const std::string& term, std::string* error) {
  // Dialogs need a cursor that can be placed: a terminal type that is
  // unknown, or that cannot (dumb), is refused before anything is drawn.
  // ncurses reads TERM itself; `term` names it in the messages.
  std::string type = "'" + printable(term) + "'";
  const char* headless = "; use --display headless for a run without a screen";
  term_ = newterm(nullptr, tty_file_, tty_file_);
  if (!term_) {
    *error = "cannot drive the terminal of type " + type + headless;
    return false;
  }
  set_term(term_);
  char* cup = tigetstr(const_cast<char*>("cup"));
  if (!cup || cup == reinterpret_cast<char*>(-1)) {
    *error =
        "the terminal of type " + type + " cannot place the cursor" + headless;
    endwin();
    delscreen(term_);
    term_ = nullptr;
    return false;
  }
  return true;
}

void TtyDisplay::set_modes(bool no_color) {
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);  // input is decoded here, from the raw bytes
  typeahead(-1);
  curs_set(0);
  // NO_COLOR (set and not empty) asks for no colours at all: focus and the
  // default button are then shown by reverse video and bold.
  if (has_colors() && !no_color) {
    start_color();
    colours_ = COLORS;
  }
  set_theme(make_theme(colours_, theme().unicode));
  mousemask(BUTTON1_PRESSED | BUTTON1_RELEASED, nullptr);
}

void TtyDisplay::arm_restore(const std::string& temp_dir) {
  // The reset that a signal handler writes, made while ncurses can say how.
  // It opens with CAN, which ends an escape sequence that the signal may
  // have cut in half.
  std::string reset = std::string("\x18") + kMouseOff;
  for (const char* cap : {"sgr0", "cnorm", "rmcup"}) {
    char* s = tigetstr(const_cast<char*>(cap));
    if (s && s != reinterpret_cast<char*>(-1)) reset += s;
  }
  tty_restore::arm(reset, temp_dir);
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

short TtyDisplay::pair_for(std::uint8_t fg, std::uint8_t bg) {
  if (colours_ < 8) return 0;
  int f = fg, b = bg;
  if (colours_ < 16) f &= 7, b &= 7;
  auto key = std::make_pair(f, b);
  auto it = pairs_.find(key);
  if (it != pairs_.end()) return it->second;
  if (next_pair_ >= COLOR_PAIRS) return 0;
  short pair = next_pair_++;
  init_pair(pair, static_cast<short>(f), static_cast<short>(b));
  pairs_[key] = pair;
  return pair;
}

void TtyDisplay::push() {
  if (!up_) return;
  const Canvas& canvas = screen();
  const TtyTheme& t = theme();
  // Each mark is flushed on its own, so that it stands round exactly the
  // bytes that doupdate writes.
  std::fputs(kBeginFrame, tty_file_);
  std::fflush(tty_file_);
  int rows = std::min(canvas.height(), LINES);
  int cols = std::min(canvas.width(), COLS);
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < cols; ++x) {
      const Cell& cell = canvas.at(x, y);
      attr_t attr = A_NORMAL;
      if (cell.style.reverse) attr |= A_REVERSE;
      if (cell.style.dim) attr |= A_DIM;
      if (cell.style.bold) attr |= A_BOLD;
      if (colours_ >= 8 && colours_ < 16 && cell.style.fg >= 8) attr |= A_BOLD;
      short pair = t.colour ? pair_for(cell.style.fg, cell.style.bg) : 0;
      wchar_t glyph[2] = {static_cast<wchar_t>(cell.glyph), 0};
      if (!t.unicode && cell.glyph >= 0x80) glyph[0] = L'?';
      cchar_t cc;
      setcchar(&cc, glyph, attr, pair, nullptr);
      mvwadd_wch(stdscr, y, x, &cc);
    }
  }
  wnoutrefresh(stdscr);
  doupdate();
  std::fputs(kEndFrame, tty_file_);
  std::fflush(tty_file_);
}

bool TtyDisplay::take_resize(InputEvent* event) {
  if (!g_resized.exchange(false)) return false;
  winsize size{};
  if (ioctl(fileno(tty_file_), TIOCGWINSZ, &size) != 0 || size.ws_row == 0 ||
      size.ws_col == 0)
    return false;
  resize_term(size.ws_row, size.ws_col);
  resize(size.ws_col, size.ws_row);
  clearok(curscr, TRUE);
  event->kind = InputEvent::Kind::Resize;
  return true;
}

bool TtyDisplay::read_input(InputEvent* event) {
  if (!up_) return false;
  present_busy();  // a busy program looks for input often: keep up with it
  if (wake_read_ >= 0) {
    char drain[64];
    while (::read(wake_read_, drain, sizeof drain) > 0) {
    }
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
  while (decoder_.next(&e)) {
    switch (e.kind) {
      case TtyEvent::Kind::Key:
        *event = key_event(e.vk, e.shift);
        return true;
      case TtyEvent::Kind::Click:
        // A dialog too large for the terminal is not drawn: a click on the
        // words in its place must not press what lies hidden there.
        if (size_needed().x > 0) break;
        *event = click_event(e.at);
        return true;
      case TtyEvent::Kind::Minimize:
        *event = input_event(InputEvent::Kind::Minimize);
        return true;
      case TtyEvent::Kind::Redraw:
        clearok(curscr, TRUE);
        touch();
        push_now();
        break;
    }
  }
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
  if (!already) {
    std::fputs(kMouseOff, tty_file_);
    std::fflush(tty_file_);
    endwin();
  }
  std::fflush(stdout);
  std::fflush(stderr);
  if (!already) tty_restore::give_back_output();
  delscreen(term_);
  term_ = nullptr;
  fclose(tty_file_);
  tty_file_ = nullptr;
  for (int* fd : {&tty_in_, &epoll_fd_, &wake_read_, &timer_fd_, &g_wake_write})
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
  // The size is known once ncurses is up; the theme needs only the colours,
  // which are known then too, so the screen starts at a guess and is
  // corrected in open().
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
  if (!display->open(env, error)) return nullptr;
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
