// Whole-program tests of the window display under Xvfb: the pictures of the
// drive dialog, of the progress dialog during a run and of the finish
// notice, as W16_SCREENSHOT writes them, against reference pictures; and
// the catalog of a run in a window, against that of a headless run.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "testing/archive_bytes.h"
#include "testing/program_run.h"
#include "testing/program_texts.h"

#ifdef VURUREDU_WINDOW_DISPLAY
#include <zlib.h>

#include "platform/display/window/font.h"
#include "platform/display/window/png.h"
#include "platform/display/window/window_display.h"
#endif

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
  // The first copy waits in its drive dialog, headless, holding the lock.
  pid_t pid = fork();
  if (pid == 0) {
    program.run("wait 3000\nclick 2\n");
    _exit(0);
  }
  usleep(800 * 1000);
  make_dirs(dir / "shots");
  RunResult second = run_in_window(program, "wait 200\nclick 1\n",
                                   dir / "shots/frame-%04d.png");
  int status = 0;
  waitpid(pid, &status, 0);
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

#else

TEST(WindowDisplayTest, NotBuilt) {
  GTEST_SKIP() << "built without the window display (SDL2 and FreeType)";
}

#endif

}  // namespace
}  // namespace whole_program
