// Whole-program tests of the window display under Xvfb: the pictures of the
// drive dialog, of the progress dialog during a run and of the finish
// notice, as W16_SCREENSHOT writes them, against reference pictures; and
// the catalog of a run in a window, against that of a headless run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "testing/archive_bytes.h"
#include "testing/program_run.h"
#include "testing/program_texts.h"

#ifdef VURUREDU_WINDOW_DISPLAY
#include <zlib.h>

#include "platform/display/window/font.h"
#include "platform/display/window/look.h"
#include "platform/display/window/png.h"
#include "platform/display/window/window_display.h"
#include "platform/display/window/window_screen.h"
#include "testing/program_templates.h"
#endif

extern char** environ;

namespace whole_program {
namespace {

using testing_support::filled;

#ifdef VURUREDU_WINDOW_DISPLAY

std::string find_program(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

const std::string kData =
    std::string(VURUREDU_SOURCE_DIR) + "/tests/data/window";

// The CRC-32 of a file's bytes, to tell whether the fonts on this machine
// are those the reference pictures were drawn with.
std::string crc_of(const std::string& path) {
  std::string bytes = read_file(path);
  unsigned long crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data()),
                            static_cast<uInt>(bytes.size()));
  char text[16];
  std::snprintf(text, sizeof text, "%08lx", crc);
  return text;
}

bool fonts_as_in_references() {
  std::string expected = read_file(kData + "/fonts.txt");
  for (w16::FontFace face : {w16::FontFace::Dialog, w16::FontFace::System}) {
    std::string path = w16::find_font_file(face);
    std::string name = path.substr(path.rfind('/') + 1);
    if (expected.find(crc_of(path) + " " + name) == std::string::npos)
      return false;
  }
  return true;
}

w16::Pixmap load_png(const std::string& path) {
  w16::Pixmap p;
  std::string error;
  EXPECT_TRUE(w16::read_png(read_file(path), &p, &error))
      << path << ": " << error;
  return p;
}

// Pixels that differ; every pixel when the sizes differ.
std::size_t differing(const w16::Pixmap& a, const w16::Pixmap& b) {
  if (a.width() != b.width() || a.height() != b.height())
    return static_cast<std::size_t>(std::max(a.width() * a.height(), 1));
  std::size_t n = 0;
  for (std::size_t i = 0; i < a.pixels().size(); ++i)
    n += a.pixels()[i] != b.pixels()[i];
  return n;
}

class WindowDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xvfb_run_ = find_program("xvfb-run");
    if (xvfb_run_.empty()) GTEST_SKIP() << "xvfb-run is not installed";
    if (w16::find_font_file(w16::FontFace::Dialog).empty() ||
        w16::find_font_file(w16::FontFace::System).empty())
      GTEST_SKIP() << "no bitmap fonts (xfonts-100dpi)";
  }

  // A tree of three files and a ZIP archive of two members on C:, the
  // catalog going to D:, with ZIP listing on.
  Program fixture(const TempDir& dir) {
    write_file(dir / "c/AUTOEXEC.BAT", "@echo off\r\n");
    write_file(dir / "c/COMMAND.COM", "MZ");
    write_file(dir / "c/DOS/EDIT.COM", "MZ");
    write_file(dir / "c/TOOLS.ZIP",
               testing_support::zip_bytes(
                   {{"README.TXT", "hello"}, {"BIN/SETUP.EXE", "MZ"}}));
    make_dirs(dir / "d");
    write_file(dir / "home/DAVUZOZO.INI",
               "[DavuzOzo]\r\nNebrodir=D:\\\r\n[VuRurEdu]\r\nXwsearch=C\r\n"
               "Dozips=YES\r\nDoarcs=NO\r\n");
    Program program;
    program.home = dir / "home";
    program.drives = {{'C', dir / "c"}, {'D', dir / "d"}};
    return program;
  }

  // Runs `program` in a window on a private Xvfb screen.
  RunResult run_in_window(Program program, const std::string& script,
                          const std::string& shots) {
    // A start number of its own, so that runs in parallel seldom meet;
    // -a moves on when a number is taken all the same.
    std::string start = std::to_string(100 + getpid() % 800);
    program.launcher = {xvfb_run_, "-a", "-n",
                        start,     "-s", "-screen 0 640x480x24 -nolisten tcp"};
    program.env["W16_SCREENSHOT"] = shots;
    program.env["SDL_VIDEODRIVER"] = "x11";
    return program.run(script, {"--display", "window"});
  }

  std::string xvfb_run_;
};

TEST_F(WindowDisplayTest, DrivesProgressAndFinishLookAsTheirReferences) {
  TempDir dir;
  Program program = fixture(dir);
  make_dirs(dir / "shots");
  RunResult r = run_in_window(program, "wait 200\nclick 1\n",
                              dir / "shots/frame-%04d.png");
  ASSERT_EQ(r.exit_status, 0) << r.err;
  ASSERT_TRUE(log_has(r.log, filled(FINISHED_FORMAT, 6u)));

  std::vector<w16::Pixmap> frames;
  for (int i = 1;; ++i) {
    std::string path = w16::screenshot_name(dir / "shots/frame-%04d.png", i);
    if (!file_exists(path)) break;
    frames.push_back(load_png(path));
  }
  // To draw new references: VURUREDU_WINDOW_FRAMES=DIR keeps the frames.
  if (const char* keep = std::getenv("VURUREDU_WINDOW_FRAMES")) {
    for (std::size_t i = 0; i < frames.size(); ++i)
      write_file(w16::screenshot_name(std::string(keep) + "/frame-%04d.png",
                                      static_cast<int>(i + 1)),
                 w16::encode_png(frames[i]));
  }
  ASSERT_GE(frames.size(), 3u);
  // Pixel for pixel with the fonts of the references; with other fonts
  // (another build of the packages) a few pixels may differ.
  const bool exact = fonts_as_in_references();
  std::size_t from = 0;
  for (const char* name : {"drives.png", "progress.png", "finish.png"}) {
    w16::Pixmap reference = load_png(kData + "/" + name);
    std::size_t allowed =
        exact ? 0 : reference.pixels().size() / 50;  // 2% of the desktop
    std::size_t best = SIZE_MAX;
    bool found = false;
    for (std::size_t i = from; i < frames.size() && !found; ++i) {
      std::size_t d = differing(frames[i], reference);
      best = std::min(best, d);
      if (d <= allowed) {
        found = true;
        from = i + 1;
      }
    }
    EXPECT_TRUE(found) << name << ": no frame after the previous match is "
                       << "like it; the closest differs in " << best
                       << " pixels (frames in " << dir.path()
                       << "/shots are removed with the fixture)";
  }
}

TEST_F(WindowDisplayTest, AScriptedRunInAWindowWritesTheCatalogOfAHeadlessOne) {
  TempDir window_dir, headless_dir;
  RunResult w =
      run_in_window(fixture(window_dir), "click 1\n", window_dir / "shot.png");
  RunResult h = fixture(headless_dir).run("click 1\n");
  ASSERT_EQ(w.exit_status, 0) << w.err;
  ASSERT_EQ(h.exit_status, 0) << h.err;
  std::string catalog = read_file(window_dir / "d/NEBRO.DAT");
  EXPECT_FALSE(catalog.empty());
  EXPECT_EQ(catalog, read_file(headless_dir / "d/NEBRO.DAT"));
  EXPECT_EQ(read_file(window_dir / "home/DAVUZOZO.INI"),
            read_file(headless_dir / "home/DAVUZOZO.INI"));
  // The hook wrote the last frame, the finish notice, as a PNG.
  w16::Pixmap last = load_png(window_dir / "shot.png");
  EXPECT_EQ(last.width(), 640);
}

TEST_F(WindowDisplayTest, TheRefusalOfASecondCopyShowsTheExclamationIcon) {
  TempDir dir;
  Program program = fixture(dir);
  // The first copy waits in its drive dialog, headless, holding the lock,
  // held at its message that its script is used up.
  HeldRun first(program, "");
  ASSERT_TRUE(wait_for_instance_lock(program.home));
  make_dirs(dir / "shots");
  RunResult second = run_in_window(program, "wait 200\nclick 1\n",
                                   dir / "shots/frame-%04d.png");
  first.release();
  ASSERT_EQ(second.exit_status, 0) << second.err;
  ASSERT_TRUE(log_has(second.log, ALREADY_RUNNING_TEXT));
  // Some frame shows the box with the yellow disc of the icon, and its text
  // right of the disc.
  bool shown = false;
  for (int i = 1; !shown; ++i) {
    std::string path = w16::screenshot_name(dir / "shots/frame-%04d.png", i);
    if (!file_exists(path)) break;
    w16::Pixmap frame = load_png(path);
    int yellow = 0, disc_right = 0, disc_top = 0, ink_right = 0;
    for (int y = 0; y < frame.height(); ++y)
      for (int x = 0; x < frame.width(); ++x)
        if (frame.at(x, y) == w16::rgb(255, 255, 0)) {
          if (yellow++ == 0) disc_top = y;
          disc_right = std::max(disc_right, x);
        }
    // Black text on the face grey in the rows of the disc, right of it.
    for (int y = disc_top; yellow && y < disc_top + 32; ++y)
      for (int x = disc_right + 2; x + 1 < frame.width(); ++x)
        if (frame.at(x, y) == w16::rgb(0, 0, 0) &&
            frame.at(x + 1, y) == w16::rgb(192, 192, 192))
          ++ink_right;
    shown = yellow > 400 && ink_right > 10;
  }
  EXPECT_TRUE(shown);
}

TEST(WindowDisplayStartTest, ADesktopThatIsNotThereIsNamedInOneLine) {
  if (w16::find_font_file(w16::FontFace::Dialog).empty() ||
      w16::find_font_file(w16::FontFace::System).empty())
    GTEST_SKIP() << "no bitmap fonts (xfonts-100dpi)";
  // An X display that no server serves, and nothing else to try (no
  // Wayland display, no runtime directory).
  int number = 7391;
  while (file_exists("/tmp/.X11-unix/X" + std::to_string(number))) ++number;
  const std::string display = ":" + std::to_string(number);
  TempDir dir;
  Program program;
  program.home = dir / "home";
  program.drives = {{'C', dir / "c"}};
  make_dirs(dir / "c");
  program.launcher = {
      "/usr/bin/env",    "-u", "WAYLAND_DISPLAY", "-u",
      "XDG_RUNTIME_DIR", "-u", "SDL_VIDEODRIVER", "DISPLAY=" + display};
  RunResult r = program.run("", {"--display", "window"});
  EXPECT_EQ(r.exit_status, 2);
  EXPECT_EQ(r.err, "vururedu: cannot open a desktop window on the X display " +
                       display +
                       "; use --display headless for a run without a screen\n");
}

// ---- The desktop window as a user and a window manager handle it ----------

// An X server of the test's own (Xvfb on a free display number), and x_poke
// beside the program to press keys in the desktop window, close, destroy
// or resize it.
class XServer {
 public:
  explicit XServer(const std::string& xvfb) {
    // Close-on-exec: no other child (a program run on another thread) may
    // hold the pipe open after the server is gone.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {xvfb,        "-displayfd", "3",
                                     "-screen",   "0",          "1400x1000x24",
                                     "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) !=
        0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    // The server writes its number once it takes connections.
    std::string number;
    char c;
    pollfd ready{fds[0], POLLIN, 0};
    while (pid_ > 0 && poll(&ready, 1, 60 * 1000) == 1 &&
           read(fds[0], &c, 1) == 1 && c != '\n')
      number += c;
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~XServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& display() const { return display_; }
  // Ends the server, as a desktop that goes away does.
  void end() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

std::string x_poke_path() {
  std::string program = VURUREDU_BINARY;
  return program.substr(0, program.rfind('/')) + "/x_poke";
}

class DesktopWindowTest : public WindowDisplayTest {
 protected:
  void SetUp() override {
    WindowDisplayTest::SetUp();
    if (IsSkipped()) return;
    std::string xvfb = find_program("Xvfb");
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
    if (access(x_poke_path().c_str(), X_OK) != 0)
      GTEST_SKIP() << "built without X11: no x_poke";
    x_ = std::make_unique<XServer>(xvfb);
    ASSERT_FALSE(x_->display().empty()) << "Xvfb did not start";
  }
  void TearDown() override {
    if (runner_.joinable()) runner_.join();
  }

  // Starts `program` in a window on the test's X server, its frames into
  // `shots`; result() waits for its end.
  void start(Program program, const std::string& script,
             const std::string& shots) {
    program.env["DISPLAY"] = x_->display();
    program.env["SDL_VIDEODRIVER"] = "x11";
    program.env["W16_SCREENSHOT"] = shots + "/frame-%05d.png";
    shots_ = shots;
    make_dirs(shots);
    runner_ = std::thread([this, program, script] {
      result_ = program.run(script, {"--display", "window"});
    });
    ASSERT_EQ(poke({"wait"}), 0) << "the desktop window did not appear";
  }
  RunResult result() {
    if (runner_.joinable()) runner_.join();
    return result_;
  }

  int poke(const std::vector<std::string>& args) {
    std::vector<std::string> all = {x_poke_path()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {"DISPLAY=" + x_->display()};
    std::vector<char*> envp = {env[0].data(), nullptr};
    pid_t pid;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(),
                    envp.data()) != 0)
      return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // What `x_poke props` prints of the window.
  std::string props() {
    std::string command =
        "DISPLAY=" + x_->display() + " " + x_poke_path() + " props";
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
      char buffer[256];
      while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
      pclose(p);
    }
    return out;
  }

  // The newest frame after frame `after` that satisfies `ok`, waited for
  // (a minute at most, which a sound run never needs); its number, or 0.
  int wait_frame(int after, const std::function<bool(const w16::Pixmap&)>& ok) {
    for (int round = 0; round < 6000; ++round) {
      int newest = after;
      while (file_exists(
          w16::screenshot_name(shots_ + "/frame-%05d.png", newest + 1)))
        ++newest;
      for (int i = newest; i > after; --i) {
        w16::Pixmap p;
        std::string error;
        std::string bytes =
            read_file(w16::screenshot_name(shots_ + "/frame-%05d.png", i));
        if (!w16::read_png(bytes, &p, &error)) continue;  // being written
        if (ok(p)) return i;
        break;  // the newest whole frame is not it yet
      }
      usleep(10 * 1000);
    }
    return 0;
  }

  std::unique_ptr<XServer> x_;
  std::thread runner_;
  RunResult result_;
  std::string shots_;
};

// The drive dialog on the 640x480 desktop: its caption bar is active
// (navy) left of its title; minimised, the desktop shows there and the
// icon stands at the bottom left.
bool drive_dialog_up(const w16::Pixmap& p) {
  return p.width() == 640 && p.at(140, 135) == w16::look::kActiveCaption;
}
bool drive_dialog_iconic(const w16::Pixmap& p) {
  if (p.width() != 640 || p.at(140, 135) != w16::look::kDesktop) return false;
  for (int y = 420; y < 460; ++y)
    for (int x = 20; x < 56; ++x)
      if (p.at(x, y) != w16::look::kDesktop) return true;
  return false;
}

// The centre of control `id` of the drive dialog on the 640x480 desktop,
// as the window display lays it out.
POINT drive_dialog_control(int id) {
  w16::WindowFonts fonts;
  std::string error;
  EXPECT_TRUE(w16::load_window_fonts(&fonts, &error)) << error;
  const w16::DialogTemplate& drives = w16::program_template("DIALOGDRIVES");
  w16::WindowLayout l =
      w16::pixel_layout(drives, nullptr, 640, 480, fonts.of(drives));
  for (int i = 0; i < drives.control_count; ++i) {
    if (drives.controls[i].id != id) continue;
    const RECT& c = l.controls[i];
    return {static_cast<std::int16_t>(l.client.left + (c.left + c.right) / 2),
            static_cast<std::int16_t>(l.client.top + (c.top + c.bottom) / 2)};
  }
  ADD_FAILURE() << "no control " << id;
  return {0, 0};
}

// The StartupWMClass of the menu entry, as the build makes it.
std::string startup_wm_class() {
  const std::string program = VURUREDU_BINARY;
  std::ifstream in(program.substr(0, program.rfind('/')) + "/desktop/" +
                   VURUREDU_DESKTOP_ID + ".desktop");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("StartupWMClass=", 0) == 0) return line.substr(15);
  return "";
}

// 20 archives that are no archives: each stops the run for its timed
// notice, so the run lasts half a minute unless something ends it.
Program slow_run_fixture(const TempDir& dir, Program program) {
  for (int i = 0; i < 20; ++i)
    write_file(dir / ("c/BAD" + std::to_string(i) + ".ZIP"),
               "PK\x03\x04 not an archive");
  write_file(dir / "d/NEBRO.DAT", "(Dir)C:\\OLD\n");
  return program;
}

TEST_F(DesktopWindowTest, ClosingTheDesktopWindowDuringARunKeepsTheCatalog) {
  TempDir dir;
  Program program = slow_run_fixture(dir, fixture(dir));
  start(program, "click 1\n", dir / "shots");
  // The run is under way once its temporary catalog is there.
  for (int i = 0; i < 6000 && !file_exists(dir / "d/XWTEMP.TMP"); ++i)
    usleep(10 * 1000);
  ASSERT_TRUE(file_exists(dir / "d/XWTEMP.TMP"));
  ASSERT_EQ(poke({"close"}), 0);
  RunResult r = result();
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(read_file(dir / "d/NEBRO.DAT"), "(Dir)C:\\OLD\n");
  EXPECT_FALSE(file_exists(dir / "d/XWTEMP.TMP"));
  EXPECT_TRUE(log_has(r.log, "User Aborted - Previous NEBRO.DAT retained"));
  // Not all twenty notices came: the run stopped where it was.
  int notices = 0;
  for (const std::string& line : r.log)
    notices += line.find("has invalid format") != std::string::npos;
  EXPECT_LT(notices, 20);
}

TEST_F(DesktopWindowTest, AWindowLostFromOutsideEndsWithOneLineAndStatusTwo) {
  for (const char* how : {"destroy", "end the server"}) {
    SCOPED_TRACE(how);
    TempDir dir;
    if (std::string(how) != "destroy") {
      // A server of its own for this case, which ends it.
      x_ = std::make_unique<XServer>(find_program("Xvfb"));
      ASSERT_FALSE(x_->display().empty());
    }
    Program program = slow_run_fixture(dir, fixture(dir));
    start(program, "click 1\n", dir / "shots");
    for (int i = 0; i < 6000 && !file_exists(dir / "d/XWTEMP.TMP"); ++i)
      usleep(10 * 1000);
    ASSERT_TRUE(file_exists(dir / "d/XWTEMP.TMP"));
    if (std::string(how) == "destroy")
      ASSERT_EQ(poke({"destroy"}), 0);
    else
      x_->end();
    RunResult r = result();
    EXPECT_EQ(r.exit_status, 2);
    // One line, and none of Xlib's own.
    EXPECT_EQ(r.err.find("vururedu: the desktop window is lost ("), 0u)
        << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.find("BadWindow"), std::string::npos);
    EXPECT_EQ(read_file(dir / "d/NEBRO.DAT"), "(Dir)C:\\OLD\n");
    // The run was stopped as Cancel stops it. (A server that ends while
    // the program itself pushes a frame to it ends the program at once,
    // the temporary catalog left, so that case is not held to it.)
    if (std::string(how) == "destroy") {
      EXPECT_FALSE(file_exists(dir / "d/XWTEMP.TMP"));
    }
  }
}

TEST_F(DesktopWindowTest, TheMinimiseKeyOrEnterBringsTheIconBack) {
  TempDir dir;
  start(fixture(dir), "", dir / "shots");
  int frame = wait_frame(0, drive_dialog_up);
  ASSERT_GT(frame, 0);
  // F9 then F9, F9 then Enter, Alt+M then Enter.
  const std::vector<std::vector<std::string>> hide = {
      {"key", "F9"}, {"key", "F9"}, {"key", "m", "alt"}};
  const std::vector<std::vector<std::string>> back = {
      {"key", "F9"}, {"key", "Return"}, {"key", "Return"}};
  for (std::size_t i = 0; i < hide.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(poke(hide[i]), 0);
    frame = wait_frame(frame, drive_dialog_iconic);
    ASSERT_GT(frame, 0) << "not minimised";
    ASSERT_EQ(poke(back[i]), 0);
    frame = wait_frame(frame, drive_dialog_up);
    ASSERT_GT(frame, 0) << "not restored";
  }
  ASSERT_EQ(poke({"close"}), 0);
  RunResult r = result();
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_FALSE(file_exists(dir / "d/NEBRO.DAT"));  // no run was started
}

TEST_F(DesktopWindowTest, APushButtonTakesTheFocusWhenThePressComes) {
  TempDir dir;
  start(fixture(dir), "", dir / "shots");
  ASSERT_GT(wait_frame(0, drive_dialog_up), 0);
  // Cancel pressed, the pointer moved off it and released there: no
  // click, but Cancel has the focus since the press, so Enter presses it
  // (and no run starts). Kept where the focus was (on C), Enter would
  // press Ok.
  POINT cancel = drive_dialog_control(IDCANCEL);
  const std::string x = std::to_string(cancel.x);
  ASSERT_EQ(poke({"press", x, std::to_string(cancel.y)}), 0);
  ASSERT_EQ(poke({"move", x, std::to_string(cancel.y + 60)}), 0);
  ASSERT_EQ(poke({"release", x, std::to_string(cancel.y + 60)}), 0);
  ASSERT_EQ(poke({"key", "Return"}), 0);
  RunResult r = result();
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_FALSE(file_exists(dir / "d/NEBRO.DAT"));
  EXPECT_FALSE(log_has(r.log, filled(FINISHED_FORMAT, 6u)));
}

TEST_F(DesktopWindowTest, TheWindowBelongsToItsMenuEntryWithIconAndTitle) {
  TempDir dir;
  start(fixture(dir), "", dir / "shots");
  ASSERT_GT(wait_frame(0, drive_dialog_up), 0);
  const std::string wm_class = startup_wm_class();
  ASSERT_FALSE(wm_class.empty()) << "the menu entry names no StartupWMClass";
  const std::string caption = w16::program_template("DIALOGDRIVES").caption;
  // The title and the icon come with the frames: waited for.
  std::string p;
  for (int i = 0; i < 500; ++i) {
    p = props();
    if (p.find("title " + caption + "\n") != std::string::npos &&
        p.find("icon none") == std::string::npos)
      break;
    usleep(10 * 1000);
  }
  EXPECT_NE(p.find("class " + wm_class + " " + wm_class + "\n"),
            std::string::npos)
      << p;
  EXPECT_NE(p.find("name " + caption + "\n"), std::string::npos) << p;
  EXPECT_NE(p.find("title " + caption + "\n"), std::string::npos) << p;
  EXPECT_NE(p.find("icon 32x32\n"), std::string::npos) << p;
  ASSERT_EQ(poke({"close"}), 0);
  EXPECT_EQ(result().exit_status, 0);
}

TEST_F(DesktopWindowTest, TheDesktopIsScaledByWholeMultiplesAndNeverSmaller) {
  TempDir dir;
  start(fixture(dir), "", dir / "shots");
  int frame = wait_frame(0, drive_dialog_up);
  ASSERT_GT(frame, 0);
  // It opens at the largest whole scale that the 1400x1000 screen holds
  // (with room for a window manager's frame): twice the desktop.
  EXPECT_NE(props().find("size 1280x960\n"), std::string::npos) << props();
  // 1300x980: twice 650x490 desktop pixels.
  ASSERT_EQ(poke({"resize", "1300", "980"}), 0);
  frame = wait_frame(frame, [](const w16::Pixmap& p) {
    return p.width() == 650 && p.height() == 490;
  });
  EXPECT_GT(frame, 0);
  // Smaller than the VGA screen (no window manager holds it to its least
  // size here): the desktop stays 640x480.
  ASSERT_EQ(poke({"resize", "300", "200"}), 0);
  frame = wait_frame(frame, [](const w16::Pixmap& p) {
    return p.width() == 640 && p.height() == 480;
  });
  EXPECT_GT(frame, 0);
  ASSERT_EQ(poke({"close"}), 0);
  EXPECT_EQ(result().exit_status, 0);
}

#else

TEST(WindowDisplayTest, NotBuilt) {
  GTEST_SKIP() << "built without the window display (SDL2 and FreeType)";
}

#endif

}  // namespace
}  // namespace whole_program
