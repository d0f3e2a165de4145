// The program as a person uses it: run on the terminal display inside tmux,
// driven by keys and mouse reports, read back from the captured screen.
// Skipped where tmux is not installed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "testing/program_run.h"
#include "testing/program_texts.h"

namespace {

using testing_support::before_value;
using testing_support::without_line_end;

using whole_program::TempDir;

std::string shell_quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

// Runs a shell command; returns its standard output.
std::string run(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    out.append(buffer, n);
  int s = pclose(pipe);
  if (status) *status = s;
  return out;
}

bool tmux_installed() {
  int status = -1;
  run("tmux -V >/dev/null 2>&1", &status);
  return status == 0;
}

// Cells of a UTF-8 row up to byte `index`.
int column_of(const std::string& row, std::size_t index) {
  int column = 0;
  for (std::size_t i = 0; i < index && i < row.size(); ++i)
    if ((static_cast<unsigned char>(row[i]) & 0xC0) != 0x80) ++column;
  return column;
}

// A tmux server of our own (its own socket, no configuration file) with one
// pane of 100 x 30 cells. Its commands run under /bin/sh, whatever the
// user's login shell is (a system user such as nobody has none).
class Tmux {
 public:
  explicit Tmux(const std::string& dir, const std::string& name = "tmux")
      : socket_(dir + "/" + name + ".sock") {}
  ~Tmux() { tmux("kill-server"); }

  std::string tmux(const std::string& args) {
    return run("SHELL=/bin/sh tmux -f /dev/null -S " + shell_quote(socket_) +
               " " + args + " 2>/dev/null");
  }
  void start(const std::string& command) {
    tmux("new-session -d -x 100 -y 30 " + shell_quote(command));
  }
  std::vector<std::string> screen() {
    std::string text = tmux("capture-pane -p -t 0");
    std::vector<std::string> rows;
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      rows.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    return rows;
  }
  // The screen with its colours and attributes, as SGR sequences.
  std::string screen_sgr() { return tmux("capture-pane -p -e -t 0"); }
  std::string screen_text() {
    std::string all;
    for (const std::string& row : screen()) all += row + "\n";
    return all;
  }
  // Where `text` first shows on the screen (0-based cell), if it does.
  bool find(const std::string& text, int* x, int* y) {
    std::vector<std::string> rows = screen();
    for (std::size_t r = 0; r < rows.size(); ++r) {
      std::size_t at = rows[r].find(text);
      if (at != std::string::npos) {
        *x = column_of(rows[r], at);
        *y = static_cast<int>(r);
        return true;
      }
    }
    return false;
  }
  bool shows(const std::string& text) {
    int x, y;
    return find(text, &x, &y);
  }
  void keys(const std::string& names) { tmux("send-keys -t 0 " + names); }
  // The left button at a 0-based cell, as xterm's SGR reports it: "press",
  // "move" (held) or "release".
  void mouse(const std::string& what, int x, int y) {
    std::string at = std::to_string(x + 1) + ";" + std::to_string(y + 1);
    std::string report = what == "press"  ? "\033[<0;" + at + "M"
                         : what == "move" ? "\033[<32;" + at + "M"
                                          : "\033[<0;" + at + "m";
    std::string hex;
    char byte[4];
    for (unsigned char c : report) {
      std::snprintf(byte, sizeof byte, "%02x", c);
      hex += std::string(" ") + byte;
    }
    tmux("send-keys -t 0 -H" + hex);
  }
  void click(int x, int y) {
    mouse("press", x, y);
    mouse("release", x, y);
  }
  // Clicks the first cell of `text`; false when it is not on the screen.
  bool click_on(const std::string& text, int offset = 0) {
    int x, y;
    if (!find(text, &x, &y)) return false;
    click(x + offset, y);
    return true;
  }

 private:
  std::string socket_;
};

// Waits until `done` says yes; the time is only a guard against a hang,
// long enough for a loaded machine of two cores.
bool wait_for(const std::function<bool()>& done, double seconds = 60) {
  auto end = std::chrono::steady_clock::now() +
             std::chrono::milliseconds(static_cast<int>(seconds * 1000));
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
  }
  return done();
}

constexpr int kTreeDirs = 3000, kTreeFilesPerDir = 50;
constexpr long kTreeFiles = long{kTreeDirs} * kTreeFilesPerDir;

// A tree that takes the walk a second or so: the time to watch the
// progress dialog move, to cancel it and to minimise the drive dialog. It
// is only read, so every test process shares one, made once (in a
// directory of its own, then renamed into place) and kept between runs as
// the benchmarks' trees are.
std::string shared_tree() {
  std::string root = "/tmp/vururedu-tty-tree-" + std::to_string(getuid()) +
                     "-" + std::to_string(kTreeFiles);
  struct stat st;
  if (::stat((root + "/.complete").c_str(), &st) == 0) return root;
  std::string building = root + ".new-" + std::to_string(getpid());
  ::mkdir(building.c_str(), 0755);
  for (int d = 0; d < kTreeDirs; ++d) {
    char dir[64];
    std::snprintf(dir, sizeof dir, "/DIR%04d", d);
    std::string path = building + dir;
    ::mkdir(path.c_str(), 0755);
    for (int f = 0; f < kTreeFilesPerDir; ++f) {
      char name[32];
      std::snprintf(name, sizeof name, "/F%02d.TXT", f);
      int fd = ::open((path + name).c_str(), O_CREAT | O_WRONLY, 0644);
      if (fd >= 0) ::close(fd);
    }
  }
  // The mark is a hidden name: the walk of drive C: leaves it out.
  int fd = ::open((building + "/.complete").c_str(), O_CREAT | O_WRONLY, 0644);
  if (fd >= 0) ::close(fd);
  if (::rename(building.c_str(), root.c_str()) != 0)
    run("rm -rf " + shell_quote(building));  // another process was first
  return root;
}

class TtyTmuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tmux_installed()) GTEST_SKIP() << "tmux is not installed";
    tree_ = shared_tree();
    // The catalog goes to D:, a directory of this test's own.
    whole_program::make_dirs(dir_ / "d");
    whole_program::write_file(dir_ / "DAVUZOZO.INI",
                              "[DavuzOzo]\r\nNebrodir=d:\\\r\n");
    tmux_ = std::make_unique<Tmux>(dir_.path());
  }

  // Starts the program in the pane, with the terminal's modes saved before
  // and after and its exit status written when it ends. Unless
  // `expect_dialog` is false (its standard error then goes to the file
  // "err"), waits for the drive dialog.
  void start(const std::string& env = "", bool expect_dialog = true,
             bool gated = false) {
    std::string d = dir_.path();
    std::string program = std::string(VURUREDU_BINARY) +
                          " --display tty --drive C=" + shell_quote(tree_) +
                          " --drive D=" + shell_quote(dir_ / "d") +
                          " --windows-dir " + shell_quote(d) + " --log " +
                          shell_quote(d + "/log");
    std::string command =
        "cd " + shell_quote(d) +
        " && trap 'true' INT && ulimit -c 0 && stty -g > before && " +
        (gated ? "until [ -e go ]; do sleep 0.01; done && " : "") +
        "env LANG=C.UTF-8 W16_HOME=" + shell_quote(d) + " " + env + " sh -c " +
        shell_quote("echo $$ > pid; exec " + program +
                    (expect_dialog ? "" : " 2> err")) +
        "; echo $? > status.new; " +
        "stty -g > after; mv status.new status; sleep 600";
    tmux_->start("sh -c " + shell_quote(command));
    if (gated) {
      // What the program writes to the terminal, from its first byte.
      tmux_->tmux("pipe-pane -t 0 " +
                  shell_quote("cat > " + shell_quote(d + "/terminal")));
      whole_program::write_file(dir_ / "go", "");
    }
    if (!expect_dialog) return;
    ASSERT_TRUE(wait_for([&] { return tmux_->shows("RiVizer for Windows"); }))
        << tmux_->screen_text();
  }
  bool ended() { return whole_program::file_exists(dir_ / "status"); }
  // The drive dialog is its icon: the title on the bottom row, the
  // picture's top row of half blocks above it.
  bool iconic() {
    int x, y;
    std::vector<std::string> rows = tmux_->screen();
    return tmux_->find("RiVizer for Windows", &x, &y) &&
           y + 1 == static_cast<int>(rows.size()) && y >= 4 &&
           rows[y - 4].find("▀▀▀▀▀▀▀▀") != std::string::npos;
  }
  int exit_status() {
    return std::stoi(whole_program::read_file(dir_ / "status"));
  }
  void expect_terminal_sane() {
    EXPECT_EQ(whole_program::read_file(dir_ / "before"),
              whole_program::read_file(dir_ / "after"));
  }
  int program_pid() {
    return std::stoi(whole_program::read_file(dir_ / "pid"));
  }
  // The check box labelled `label`: its state mark ("[X] ", "[ ] " or
  // "[░] ", else "?") and cell. The label must end there: "C" is not
  // "Catalog...".
  std::string find_box(const std::string& label, int* x = nullptr,
                       int* y = nullptr) {
    std::vector<std::string> rows = tmux_->screen();
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const std::string& row = rows[r];
      for (const char* mark : {"[X] ", "[ ] ", "[░] "}) {
        std::string box = mark + label;
        for (std::size_t at = row.find(box); at != std::string::npos;
             at = row.find(box, at + 1)) {
          std::size_t next = at + box.size();
          if (next < row.size() &&
              std::isalnum(static_cast<unsigned char>(row[next])))
            continue;
          if (x) *x = column_of(row, at);
          if (y) *y = static_cast<int>(r);
          return mark;
        }
      }
    }
    return "?";
  }
  std::string box_state(const std::string& label) { return find_box(label); }
  bool click_box(const std::string& label) {
    int x, y;
    if (find_box(label, &x, &y) == "?") return false;
    tmux_->click(x, y);
    return true;
  }
  void wait_for_progress() {
    ASSERT_TRUE(wait_for([&] { return tmux_->shows("Total Files"); }))
        << tmux_->screen_text();
  }
  // The text of the field after `label` on its row: past the label, any
  // edges and blanks, up to the next edge (or window border).
  std::string field_after(const std::string& label) {
    for (const std::string& row : tmux_->screen()) {
      std::size_t at = row.find(label);
      if (at == std::string::npos) continue;
      std::string rest = row.substr(at + label.size());
      for (const char* line : {"│", "║", "|", "▕", "▏"}) {
        for (std::size_t p; (p = rest.find(line)) != std::string::npos;) {
          rest.replace(p, std::strlen(line), "\x01");
        }
      }
      std::size_t start = rest.find_first_not_of(" \x01");
      if (start == std::string::npos) return "";
      std::size_t end = rest.find('\x01', start);
      std::string field = rest.substr(
          start, end == std::string::npos ? std::string::npos : end - start);
      while (!field.empty() && field.back() == ' ') field.pop_back();
      return field;
    }
    return "?";
  }
  // The count after "Total Files", or -1.
  long files_shown() {
    std::string field = field_after("Total Files");
    if (field.empty() || !std::isdigit(static_cast<unsigned char>(field[0])))
      return -1;
    return std::strtol(field.c_str(), nullptr, 10);
  }

  std::string tree_;
  TempDir dir_;
  std::unique_ptr<Tmux> tmux_;
};

TEST_F(TtyTmuxTest, BoxesByKeysAndMouseThenARunToTheFinishNotice) {
  start();
  EXPECT_TRUE(tmux_->shows("[▼]"));
  EXPECT_TRUE(tmux_->shows("Catalog Zip Files"));
  EXPECT_TRUE(tmux_->shows("[     Ok     ]"));
  EXPECT_TRUE(tmux_->shows("[Reset Drives]"));
  EXPECT_EQ(box_state("E"), "[░] ");  // no drive E: greyed
  // The focus starts on C's box: Space ticks and unticks it.
  std::string before = box_state("C");
  ASSERT_NE(before, "?");
  std::string other = before == "[X] " ? "[ ] " : "[X] ";
  tmux_->keys("Space");
  EXPECT_TRUE(wait_for([&] { return box_state("C") == other; }));
  tmux_->keys("Space");
  EXPECT_TRUE(wait_for([&] { return box_state("C") == before; }));
  // And so does a click on it.
  ASSERT_TRUE(click_box("C"));
  EXPECT_TRUE(wait_for([&] { return box_state("C") == other; }));
  ASSERT_TRUE(click_box("C"));
  EXPECT_TRUE(wait_for([&] { return box_state("C") == before; }));
  if (before != "[X] ") {
    click_box("C");
    ASSERT_TRUE(wait_for([&] { return box_state("C") == "[X] "; }));
  }
  std::string zips = box_state("Catalog Zip Files");
  ASSERT_TRUE(click_box("Catalog Zip Files"));
  EXPECT_TRUE(wait_for([&] { return box_state("Catalog Zip Files") != zips; }));

  ASSERT_TRUE(tmux_->click_on("[     Ok     ]", 5));
  wait_for_progress();
  EXPECT_TRUE(tmux_->shows("Directory ->"));
  // The counts on the screen until the finish notice came up. How many a
  // terminal shows, and whether any before the last, depends on the
  // machine's speed and load (the fields' updates during a busy walk are
  // shown by the tests of the recording, the busy paint and the push
  // throttle, on the manual clock); whatever is seen only ever grows, up
  // to the tree's files and the catalog's own.
  std::vector<long> counts;
  ASSERT_TRUE(wait_for([&] {
    long n = files_shown();
    if (n > 0) counts.push_back(n);
    return tmux_->shows(before_value(FINISHED_FORMAT));
  }));
  EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()))
      << ::testing::PrintToString(counts);
  for (long n : counts) EXPECT_LE(n, kTreeFiles + 2);
  // The count is the tree's files, with the catalog's own on D:.
  long finished = -1;
  for (const std::string& row : tmux_->screen()) {
    std::size_t at = row.find(before_value(FINISHED_FORMAT));
    if (at != std::string::npos)
      finished = std::strtol(
          row.c_str() + at + before_value(FINISHED_FORMAT).size(), nullptr, 10);
  }
  EXPECT_GE(finished, kTreeFiles) << tmux_->screen_text();
  EXPECT_LE(finished, kTreeFiles + 2) << tmux_->screen_text();
  ASSERT_TRUE(wait_for([&] { return ended(); }));
  EXPECT_EQ(exit_status(), 0);
  EXPECT_TRUE(whole_program::file_exists(dir_ / "d/NEBRO.DAT"));
  EXPECT_FALSE(tmux_->shows("RiVizer for Windows"));
  // The terminal keeps what the run said.
  EXPECT_TRUE(tmux_->shows("vururedu: " + before_value(FINISHED_FORMAT)))
      << tmux_->screen_text();
  expect_terminal_sane();
}

TEST_F(TtyTmuxTest, CancelInTheProgressDialogByMouse) {
  start();
  tmux_->keys("Enter");
  wait_for_progress();
  ASSERT_TRUE(tmux_->click_on("[ Cancel ]", 3));
  ASSERT_TRUE(wait_for([&] { return tmux_->shows(ABORTED_TEXT); }))
      << tmux_->screen_text();
  ASSERT_TRUE(wait_for([&] { return ended(); }));
  EXPECT_EQ(exit_status(), 0);
  expect_terminal_sane();
}

TEST_F(TtyTmuxTest, CancelInTheProgressDialogBySpaceOnItsFocusedButton) {
  start();
  tmux_->keys("Enter");
  wait_for_progress();
  tmux_->keys("Space");
  ASSERT_TRUE(wait_for([&] { return tmux_->shows(ABORTED_TEXT); }))
      << tmux_->screen_text();
  ASSERT_TRUE(wait_for([&] { return ended(); }));
  EXPECT_EQ(exit_status(), 0);
  expect_terminal_sane();
}

TEST_F(TtyTmuxTest, MinimisedDuringTheWalkShowsTheIconAndRestoresByClick) {
  start();
  tmux_->keys("Enter");
  wait_for_progress();
  tmux_->keys("F9");
  // The drive dialog becomes its icon with the caption beneath, at the
  // bottom; its progress dialog is hidden meanwhile.
  ASSERT_TRUE(wait_for([&] { return iconic(); })) << tmux_->screen_text();
  EXPECT_FALSE(tmux_->shows("Total Files"));
  int x, y;
  ASSERT_TRUE(tmux_->find("RiVizer for Windows", &x, &y));
  EXPECT_EQ(y, 29);
  EXPECT_FALSE(tmux_->shows("[▼]"));
  tmux_->click(x + 2, y);
  // Restored, or already at the finish notice if the walk ended meanwhile.
  ASSERT_TRUE(wait_for([&] {
    return tmux_->shows("[▼]") && (tmux_->shows("Total Files") ||
                                   tmux_->shows(before_value(FINISHED_FORMAT)));
  })) << tmux_->screen_text();
  ASSERT_TRUE(wait_for([&] { return ended(); }));
  EXPECT_EQ(exit_status(), 0);
  expect_terminal_sane();
}

TEST_F(TtyTmuxTest, WhatMinimisesTheDialogTheKeysAndAClickRestore) {
  start();
  auto click_icon = [&] {
    int x, y;
    ASSERT_TRUE(tmux_->find("RiVizer for Windows", &x, &y));
    // The picture above the caption is part of the icon too.
    tmux_->click(x + 8, y - 2);
  };
  struct Way {
    const char* what;
    std::function<void()> minimise;
    std::function<void()> restore;
  } ways[] = {
      {"the minimise box, then a click on the icon",
       [&] { ASSERT_TRUE(tmux_->click_on("[▼]", 1)); }, click_icon},
      {"F9, then F9", [&] { tmux_->keys("F9"); }, [&] { tmux_->keys("F9"); }},
      {"F9, then Enter", [&] { tmux_->keys("F9"); },
       [&] { tmux_->keys("Enter"); }},
      {"Alt-M, then Alt-M", [&] { tmux_->keys("M-m"); },
       [&] { tmux_->keys("M-m"); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    way.minimise();
    ASSERT_TRUE(wait_for([&] { return !tmux_->shows("Drives"); }))
        << tmux_->screen_text();
    int x, y;
    ASSERT_TRUE(tmux_->find("RiVizer for Windows", &x, &y));
    EXPECT_EQ(y, 29);
    EXPECT_TRUE(iconic());
    way.restore();
    ASSERT_TRUE(wait_for([&] { return tmux_->shows("Drives"); }))
        << tmux_->screen_text();
    EXPECT_FALSE(iconic());
    // Restored, not started: nothing but the drive dialog is up.
    EXPECT_FALSE(tmux_->shows("Total Files"));
  }
  tmux_->keys("Escape");
  ASSERT_TRUE(wait_for([&] { return ended(); })) << tmux_->screen_text();
  EXPECT_EQ(exit_status(), 0);
  expect_terminal_sane();
}

TEST_F(TtyTmuxTest, EnterPressesTheFocusedButton) {
  struct Case {
    const char* what;
    const char* keys;  // from C's box, where the focus starts
  } cases[] = {
      {"Cancel", "BTab BTab BTab Enter"},
      {"Reset Drives, then Escape", "BTab BTab Enter"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::unlink((dir_ / "status").c_str());
    tmux_ = std::make_unique<Tmux>(dir_.path(), std::string("tmux-") + c.keys);
    start();
    ASSERT_EQ(box_state("C"), "[X] ");
    tmux_->keys(c.keys);
    if (std::string(c.keys) == "BTab BTab Enter") {
      ASSERT_TRUE(wait_for([&] { return box_state("C") == "[ ] "; }))
          << tmux_->screen_text();
      EXPECT_FALSE(tmux_->shows("Total Files"));
      tmux_->keys("Escape");
    }
    ASSERT_TRUE(wait_for([&] { return ended(); })) << tmux_->screen_text();
    EXPECT_EQ(exit_status(), 0);
    // Nothing was started.
    std::string log = whole_program::read_file(dir_ / "log");
    EXPECT_EQ(log.find("NBROBUILD"), std::string::npos) << log;
    EXPECT_FALSE(whole_program::file_exists(dir_ / "d/NEBRO.DAT"));
  }
}

TEST_F(TtyTmuxTest, RunEndingWhileMinimisedShowsItsFinishNotice) {
  start();
  tmux_->keys("Enter");
  wait_for_progress();
  tmux_->keys("F9");
  ASSERT_TRUE(wait_for([&] { return iconic(); })) << tmux_->screen_text();
  // The notice comes up over the icon, and is logged.
  ASSERT_TRUE(wait_for([&] {
    return tmux_->shows(before_value(FINISHED_FORMAT)) && iconic();
  })) << tmux_->screen_text();
  ASSERT_TRUE(wait_for([&] { return ended(); })) << tmux_->screen_text();
  EXPECT_EQ(exit_status(), 0);
  std::string log = whole_program::read_file(dir_ / "log");
  EXPECT_NE(log.find("show ERROR_BOX \"\": \"" + before_value(FINISHED_FORMAT)),
            std::string::npos)
      << log;
}

TEST_F(TtyTmuxTest, RestoredDuringTheWalkShowsCurrentFieldsAndKeepsTheFocus) {
  // The walk of the shared tree takes a fraction of a second; without
  // reading ahead it lasts long enough for the restore to come during it.
  start("W16_READ_AHEAD=0");
  tmux_->keys("Enter");
  wait_for_progress();
  tmux_->keys("F9");
  ASSERT_TRUE(wait_for([&] { return iconic(); })) << tmux_->screen_text();
  // The walk goes on while the dialog is an icon: the restore comes once
  // the temporary catalog has grown since (or the walk is over), so that
  // the fields shown after it are newer than those before.
  const std::string temp_catalog = dir_ / "d/XWTEMP.TMP";
  auto size_of = [](const std::string& path) -> long {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? long(st.st_size) : -1;
  };
  const long size_when_minimised = size_of(temp_catalog);
  ASSERT_TRUE(wait_for([&] {
    return size_of(temp_catalog) > size_when_minimised ||
           tmux_->shows("RiVizer finished");
  })) << tmux_->screen_text();
  int x, y;
  ASSERT_TRUE(tmux_->find("RiVizer for Windows", &x, &y));
  tmux_->click(x + 2, y);
  ASSERT_TRUE(wait_for([&] { return tmux_->shows("Total Files"); }))
      << tmux_->screen_text();
  // The fields are the walk's now: a directory of the tree, no archive.
  // A walk over before the restore (in its finish pause the catalog's
  // drive D: is the last directory shown) has nothing to show.
  std::string directory = field_after("Directory ->");
  if (tmux_->shows(before_value(FINISHED_FORMAT)) ||
      directory.rfind("D:\\", 0) == 0) {
    GTEST_SKIP() << "the walk was over";
  }
  EXPECT_EQ(directory.rfind("C:\\DIR", 0), 0u) << tmux_->screen_text();
  EXPECT_EQ(field_after("Zip File  -->"), "_") << tmux_->screen_text();
  EXPECT_EQ(field_after("Arc File  -->"), "_") << tmux_->screen_text();
  // The focus is back on the progress dialog's Cancel: Space presses it.
  tmux_->keys("Space");
  ASSERT_TRUE(wait_for([&] {
    return tmux_->shows(ABORTED_TEXT) ||
           tmux_->shows(before_value(FINISHED_FORMAT));
  })) << tmux_->screen_text();
  ASSERT_TRUE(wait_for([&] { return ended(); }));
  std::string log = whole_program::read_file(dir_ / "log");
  if (log.find(before_value(FINISHED_FORMAT)) == std::string::npos) {
    EXPECT_NE(log.find(ABORTED_TEXT), std::string::npos) << log;
  }
}

// The colours and boldness of every cell of a screen captured with its
// SGR sequences (capture-pane -e), as far as tells cells apart.
struct Pen {
  int fg = -1, bg = -1;  // -1: the terminal's own
  bool bold = false, reverse = false;
  bool operator==(const Pen&) const = default;
};
std::vector<std::vector<Pen>> pens_of(const std::string& screen) {
  std::vector<std::vector<Pen>> rows(1);
  Pen pen;
  for (std::size_t i = 0; i < screen.size();) {
    unsigned char c = screen[i];
    if (c == '\n') {
      rows.emplace_back();
      ++i;
    } else if (c == 0x1b && i + 1 < screen.size() && screen[i + 1] == '[') {
      std::size_t end = screen.find_first_not_of("0123456789;", i + 2);
      if (end == std::string::npos) break;
      if (screen[end] == 'm') {
        std::string params = screen.substr(i + 2, end - i - 2);
        std::vector<int> ns;
        for (std::size_t p = 0; p <= params.size();) {
          std::size_t semi = params.find(';', p);
          if (semi == std::string::npos) semi = params.size();
          ns.push_back(semi > p ? std::stoi(params.substr(p, semi - p)) : 0);
          p = semi + 1;
        }
        for (std::size_t k = 0; k < ns.size(); ++k) {
          int n = ns[k];
          // 256 colours: 38;5;N and 48;5;N.
          if ((n == 38 || n == 48) && k + 2 < ns.size() && ns[k + 1] == 5) {
            (n == 38 ? pen.fg : pen.bg) = ns[k + 2];
            k += 2;
            continue;
          }
          if (n == 0) pen = Pen{};
          if (n == 1) pen.bold = true;
          if (n == 22) pen.bold = false;
          if (n == 7) pen.reverse = true;
          if (n >= 30 && n <= 37) pen.fg = n - 30;
          if (n >= 90 && n <= 97) pen.fg = n - 90 + 8;
          if (n == 39) pen.fg = -1;
          if (n >= 40 && n <= 47) pen.bg = n - 40;
          if (n >= 100 && n <= 107) pen.bg = n - 100 + 8;
          if (n == 49) pen.bg = -1;
        }
      }
      i = end + 1;
    } else {
      if ((c & 0xC0) != 0x80) rows.back().push_back(pen);
      ++i;
    }
  }
  return rows;
}

// The pen of cell (c, r), or the terminal's own where the capture has
// nothing there (a row of blanks in the terminal's colours).
Pen pen_at(const std::vector<std::vector<Pen>>& pens, int r, int c) {
  bool there = r >= 0 && r < static_cast<int>(pens.size()) && c >= 0 &&
               c < static_cast<int>(pens[r].size());
  return there ? pens[r][c] : Pen{};
}

// How a dialog reads in each look: every control sunk in its own light
// and dark edge, never boxed into a grid with its neighbours; a push
// button raised where edges are thin, drawn once; greyed boxes and the
// focus told apart on the 8-colour console as anywhere else.
TEST_F(TtyTmuxTest, ControlsStandInEdgesOfTheirOwnInEveryLook) {
  struct Case {
    const char* env;
    const char* sides;  // C's box between its edges
    const char* top;    // the edge above it
  } cases[] = {{"", "▕[X] C▏", "▁▁▁▁▁"},
               {"NO_COLOR=1", "│[X] C│", "─────"},
               {"TERM=linux", "│[X] C│", "─────"}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env);
    ::unlink((dir_ / "status").c_str());
    tmux_ = std::make_unique<Tmux>(dir_.path(), "tmux-" + std::to_string(n++));
    start(c.env);
    int x, y;
    ASSERT_NE(find_box("C", &x, &y), "?");
    std::vector<std::string> rows = tmux_->screen();
    ASSERT_GT(y, 0);
    EXPECT_NE(rows[y].find(c.sides), std::string::npos) << rows[y];
    EXPECT_NE(rows[y - 1].find(c.top), std::string::npos) << rows[y - 1];
    std::string all = tmux_->screen_text();
    for (const char* joint : {"┌", "┐", "└", "┘", "├", "┤", "┬", "┴", "┼", "+"})
      EXPECT_EQ(all.find(joint), std::string::npos) << joint << "\n" << all;
    int ok_x, ok_y;
    ASSERT_TRUE(tmux_->find("[     Ok     ]", &ok_x, &ok_y)) << all;
    auto cell = [&](int cx, int cy) {
      const std::string& row = rows[cy];
      std::size_t at = 0;
      for (int k = 0; k < cx && at < row.size(); ++k) do
          ++at;
        while (at < row.size() && (row[at] & 0xC0) == 0x80);
      std::size_t end = at + 1;
      while (end < row.size() && (row[end] & 0xC0) == 0x80) ++end;
      return at < row.size() ? row.substr(at, end - at) : std::string(" ");
    };
    if (std::string(c.env).empty()) {
      // In 256 colours the face is grey 250, the light edge 255 and the
      // dark one 240: a push button raised (light above and left, dark
      // below and right), C's box sunk (dark above, light below), and the
      // row between C and D holding C's lower edge over D's upper one.
      std::vector<std::vector<Pen>> pens = pens_of(tmux_->screen_sgr());
      EXPECT_EQ(cell(ok_x - 1, ok_y), "▕");
      EXPECT_EQ(cell(ok_x + 14, ok_y), "▏");
      EXPECT_EQ(cell(ok_x + 3, ok_y - 1), "▁");
      EXPECT_EQ(pen_at(pens, ok_y - 1, ok_x + 3).fg, 255);
      EXPECT_EQ(pen_at(pens, ok_y - 1, ok_x + 3).bg, 250);
      EXPECT_EQ(pen_at(pens, ok_y, ok_x - 1).fg, 255);
      EXPECT_EQ(pen_at(pens, ok_y, ok_x + 14).fg, 240);
      EXPECT_EQ(pen_at(pens, y - 1, x + 2).fg, 240);
      EXPECT_EQ(cell(x + 2, y + 1), "▀");
      EXPECT_EQ(pen_at(pens, y + 1, x + 2).fg, 255);
      EXPECT_EQ(pen_at(pens, y + 1, x + 2).bg, 240);
    } else {
      // In lines the button is its brackets alone, and stacked boxes are
      // no ladder of rules: the row between C and D is blank.
      EXPECT_EQ(cell(ok_x - 1, ok_y), " ");
      EXPECT_EQ(cell(ok_x + 14, ok_y), " ");
      for (int k = 0; k < 14; ++k) {
        EXPECT_EQ(cell(ok_x + k, ok_y - 1), " ") << k;
        EXPECT_EQ(cell(ok_x + k, ok_y + 1), " ") << k;
      }
      for (int k = 0; k < 5; ++k) EXPECT_EQ(cell(x + k, y + 1), " ") << k;
    }
    if (std::string(c.env) == "TERM=linux") {
      // Eight colours: greyed E apart from D (ticked, not focused), the
      // focus on C apart from the desktop.
      std::vector<std::vector<Pen>> pens = pens_of(tmux_->screen_sgr());
      int ex, ey, dx, dy;
      ASSERT_NE(find_box("E", &ex, &ey), "?");
      ASSERT_NE(find_box("D", &dx, &dy), "?");
      EXPECT_FALSE(pen_at(pens, ey, ex + 1) == pen_at(pens, dy, dx + 1));
      const Pen desktop = pen_at(pens, y, 0);  // left of the dialog
      EXPECT_NE(pen_at(pens, y, x + 1).bg, desktop.bg);
      EXPECT_NE(pen_at(pens, y, x + 1).bg, pen_at(pens, dy, dx + 1).bg);
    }
    tmux_->keys("Escape");
    ASSERT_TRUE(wait_for([&] { return ended(); })) << tmux_->screen_text();
  }
}

// A python3 that has pyte (the terminal emulator that replays frames), or
// "".
std::string python_with_pyte() {
  for (const char* candidate : {"/usr/bin/python3", "python3"}) {
    int status = -1;
    run(std::string(candidate) + " -c 'import pyte' >/dev/null 2>&1", &status);
    if (status == 0) return candidate;
  }
  return "";
}

std::u32string utf8_row(const std::string& line, std::size_t width) {
  std::u32string row;
  for (std::size_t i = 0; i < line.size();) {
    unsigned char c = line[i];
    int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t code = n == 1 ? c : c & (0x3F >> (n - 1));
    for (int k = 1; k < n && i + k < line.size(); ++k)
      code = (code << 6) | (line[i + k] & 0x3F);
    row.push_back(code);
    i += n;
  }
  row.resize(width, U' ');
  return row;
}

// One frame as terminal_frames.py replays it: the cells' glyphs and their
// backgrounds (one character a cell), and the text for messages.
struct ReplayedFrame {
  std::vector<std::u32string> text;
  std::vector<std::string> bg;
  std::string shot;
};
constexpr int kColumns = 100, kRows = 30;

// The frames of the terminal log at `log`; *tail gets the replay's closing
// lines ("before N", "outside N").
std::vector<ReplayedFrame> replay_frames(const std::string& python,
                                         const std::string& log,
                                         std::vector<std::string>* tail) {
  std::string replay =
      run(python + " " + VURUREDU_SOURCE_DIR + "/tests/terminal_frames.py " +
          shell_quote(log) + " " + std::to_string(kColumns) + " " +
          std::to_string(kRows));
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < replay.size();) {
    std::size_t end = replay.find('\n', at);
    if (end == std::string::npos) end = replay.size();
    lines.push_back(replay.substr(at, end - at));
    at = end + 1;
  }
  std::vector<ReplayedFrame> frames;
  std::size_t f = 0;
  for (; f + 2 * kRows < lines.size() && lines[f].rfind("frame ", 0) == 0;
       f += 2 * kRows + 1) {
    ReplayedFrame frame;
    for (int r = 0; r < kRows; ++r) {
      frame.text.push_back(utf8_row(lines[f + 1 + r], kColumns));
      frame.bg.push_back(lines[f + 1 + kRows + r]);
      frame.shot += lines[f + 1 + r] + "\n";
    }
    frames.push_back(std::move(frame));
  }
  tail->assign(lines.begin() + f, lines.end());
  return frames;
}

// The text of the window box whose top-left corner is (x, r), edges drawn
// as '<' and '>', other glyphs as '#'; its cells are marked in *inside.
// Empty when the box does not close.
std::string window_box(const ReplayedFrame& frame, int x, int r,
                       std::vector<bool>* inside) {
  const std::vector<std::u32string>& text = frame.text;
  int right = x + 1, bottom = r + 1;
  while (right < kColumns && text[r][right] == U'═') ++right;
  while (bottom < kRows && text[bottom][x] != U'╚') ++bottom;
  if (right >= kColumns || bottom >= kRows) return "";
  std::string box;
  for (int k = r; k <= bottom; ++k) {
    for (char32_t ch : text[k].substr(x, right - x + 1)) {
      if (ch < 0x80)
        box.push_back(static_cast<char>(ch));
      else if (ch == U'▕')
        box += "<";
      else if (ch == U'▏')
        box += ">";
      else
        box += "#";
    }
    box += "\n";
    for (int c = x; c <= right; ++c) (*inside)[k * kColumns + c] = true;
  }
  return box;
}

// Every change reaches the terminal as one frame (the program marks each
// as synchronised output), and nothing is written before the first: replayed
// frame by frame, no frame shows a window blank, without its edges or half
// drawn, so each dialog opens in one refresh.
TEST_F(TtyTmuxTest, EachDialogReachesTheTerminalInOneRefresh) {
  const std::string python = python_with_pyte();
  if (python.empty()) GTEST_SKIP() << "python3-pyte is not installed";
  start("", true, /*gated=*/true);
  tmux_->keys("Enter");
  wait_for_progress();
  ASSERT_TRUE(wait_for([&] { return tmux_->shows("files processed"); }))
      << tmux_->screen_text();
  tmux_->keys("Enter");
  ASSERT_TRUE(wait_for([&] { return ended(); })) << tmux_->screen_text();
  // The program gave the terminal back (mouse reports off) at its end.
  ASSERT_TRUE(wait_for([&] {
    return whole_program::read_file(dir_ / "terminal").find("\033[?1002l") !=
           std::string::npos;
  }));
  std::vector<std::string> tail;
  std::vector<ReplayedFrame> frames =
      replay_frames(python, dir_ / "terminal", &tail);
  EXPECT_EQ(tail, (std::vector<std::string>{"before 0", "outside 0"}));
  ASSERT_GT(frames.size(), 2u);
  int progress_frames = 0, notice_frames = 0;
  const char desktop = frames.front().bg[kRows - 1][0];
  for (const ReplayedFrame& frame : frames) {
    std::vector<bool> inside(kColumns * kRows, false);
    for (int r = 0; r < kRows; ++r)
      for (int x = 0; x < kColumns; ++x) {
        if (frame.text[r][x] != U'╔') continue;
        std::string box = window_box(frame, x, r, &inside);
        ASSERT_FALSE(box.empty()) << frame.shot;
        // Each window whole: its texts and its controls' edges.
        if (box.find("RiVizer for Windows") != std::string::npos) {
          EXPECT_NE(box.find("] C>"), std::string::npos) << frame.shot;
        } else if (box.find("Total Files") != std::string::npos) {
          ++progress_frames;
          for (const char* part : {"<Total Files>", "<Arc File  -->>",
                                   "<Total Arcs", "[ Cancel ]"})
            EXPECT_NE(box.find(part), std::string::npos) << part << "\n"
                                                         << frame.shot;
        } else if (box.find("files processed") != std::string::npos) {
          ++notice_frames;
          EXPECT_NE(box.find("< RiVizer finished"), std::string::npos)
              << frame.shot;
        } else {
          ADD_FAILURE() << "a window without its texts\n" << frame.shot;
        }
      }
    // Outside the windows: the desktop, nothing else.
    for (int r = 0; r < kRows; ++r)
      for (int x = 0; x < kColumns; ++x)
        if (!inside[r * kColumns + x]) {
          ASSERT_EQ(frame.bg[r][x], desktop) << "at " << x << "," << r << "\n"
                                             << frame.shot;
        }
  }
  EXPECT_GT(progress_frames, 0);
  EXPECT_GT(notice_frames, 0);
}

TEST_F(TtyTmuxTest, SecondCopyShowsTheExclamationIconBesideItsMessage) {
  start();
  Tmux second(dir_.path(), "second");
  std::string d = dir_.path();
  second.start("sh -c " +
               shell_quote("cd " + shell_quote(d) +
                           " && env LANG=C.UTF-8 W16_HOME=" + shell_quote(d) +
                           " " + VURUREDU_BINARY +
                           " --display tty --drive C=" + shell_quote(tree_) +
                           " --windows-dir " + shell_quote(d) +
                           "; echo done > second.status; sleep 600"));
  ASSERT_TRUE(wait_for([&] { return second.shows(ALREADY_RUNNING_TEXT); }))
      << second.screen_text();
  int text_x, text_y, icon_x, icon_y;
  ASSERT_TRUE(second.find(ALREADY_RUNNING_TEXT, &text_x, &text_y));
  ASSERT_TRUE(second.find("(!)", &icon_x, &icon_y)) << second.screen_text();
  EXPECT_LT(icon_x, text_x);
  EXPECT_LE(std::abs(icon_y - text_y), 1) << second.screen_text();
  EXPECT_TRUE(second.shows(ALREADY_RUNNING_CAPTION));
  second.keys("Enter");
  ASSERT_TRUE(wait_for([&] {
    return whole_program::file_exists(dir_ / "second.status");
  })) << second.screen_text();
  tmux_->keys("Escape");
  ASSERT_TRUE(wait_for([&] { return ended(); })) << tmux_->screen_text();
}

// The message is kept while the dialogs are up and printed once they are
// gone, wherever the temporary directory points (missing, not a
// directory) and whenever the write fails (at once, or in mid-run).
TEST_F(TtyTmuxTest, FatalWriteEndsWithStatus1AndTheMessageAfterTheDialogs) {
  const char* cases[] = {"W16_FAIL_WRITES_AFTER=20000",
                         "W16_FAIL_WRITES_AFTER=0 TMPDIR=/nonexistent",
                         "W16_FAIL_WRITES_AFTER=0 TMPDIR=/dev/null"};
  int n = 0;
  for (const char* env : cases) {
    SCOPED_TRACE(env);
    ::unlink((dir_ / "status").c_str());
    tmux_ = std::make_unique<Tmux>(dir_.path(), "tmux-" + std::to_string(n++));
    start(env);
    tmux_->keys("Enter");
    ASSERT_TRUE(wait_for([&] { return ended(); })) << tmux_->screen_text();
    EXPECT_EQ(exit_status(), 1);
    // Printed once the terminal was given back, so it is still there.
    EXPECT_TRUE(tmux_->shows(without_line_end(WRITE_FAILURE_TEXT)))
        << tmux_->screen_text();
    EXPECT_FALSE(tmux_->shows("RiVizer for Windows"));
    expect_terminal_sane();
  }
}

// Alt and a letter that no control answers is nothing, as on the window
// display; Escape alone is Cancel.
TEST_F(TtyTmuxTest, AltLettersDoNothingAndEscapeAloneCancels) {
  start();
  ASSERT_EQ(box_state("C"), "[X] ");
  tmux_->keys("M-c M-o M-s M-r M-x M-d Space");
  // Space comes after them: once it has ticked C off, they were read.
  ASSERT_TRUE(wait_for([&] { return box_state("C") == "[ ] "; }))
      << tmux_->screen_text();
  EXPECT_FALSE(ended());
  EXPECT_FALSE(tmux_->shows("Total Files"));
  tmux_->keys("Escape");
  ASSERT_TRUE(wait_for([&] { return ended(); })) << tmux_->screen_text();
  EXPECT_EQ(exit_status(), 0);
  std::string log = whole_program::read_file(dir_ / "log");
  EXPECT_EQ(log.find("NBROBUILD"), std::string::npos) << log;
}

// A click is a press and a release on the same control: a press that
// moves off before its release does nothing, and a button shows pressed
// only while the pointer is on it.
TEST_F(TtyTmuxTest, APressMovedOffItsControlBeforeTheReleaseIsNoClick) {
  start();
  int ok_x, ok_y, c_x, c_y, d_x, d_y;
  ASSERT_TRUE(tmux_->find("[     Ok     ]", &ok_x, &ok_y));
  ASSERT_NE(find_box("C", &c_x, &c_y), "?");
  ASSERT_NE(find_box("D", &d_x, &d_y), "?");
  ok_x += 5;
  // Pressed on Ok: shown pressed while the pointer is on it; moved off and
  // released on the desktop: nothing.
  tmux_->mouse("press", ok_x, ok_y);
  ASSERT_TRUE(wait_for([&] { return tmux_->shows("[      Ok    ]"); }))
      << tmux_->screen_text();
  tmux_->mouse("move", 0, 0);
  ASSERT_TRUE(wait_for([&] { return tmux_->shows("[     Ok     ]"); }))
      << tmux_->screen_text();
  tmux_->mouse("release", 0, 0);
  // Pressed on C and released on D; pressed on the Zip box (which takes
  // the focus at the press, as the period's controls do) and released on
  // the desktop.
  tmux_->mouse("press", c_x, c_y);
  tmux_->mouse("release", d_x, d_y);
  const std::string zips = box_state("Catalog Zip Files");
  int z_x, z_y;
  ASSERT_NE(find_box("Catalog Zip Files", &z_x, &z_y), "?");
  tmux_->mouse("press", z_x, z_y);
  tmux_->mouse("release", 0, 0);
  // Space on the Zip box, where the press left the focus, shows all of it
  // was read: the Zip box changes by the key alone, C and D not at all,
  // and nothing was started.
  tmux_->keys("Space");
  ASSERT_TRUE(wait_for([&] { return box_state("Catalog Zip Files") != zips; }))
      << tmux_->screen_text();
  EXPECT_EQ(box_state("C"), "[X] ");
  EXPECT_EQ(box_state("D"), "[X] ");
  EXPECT_FALSE(ended());
  EXPECT_FALSE(tmux_->shows("Total Files"));
  // Off and back on before the release: a click after all.
  tmux_->mouse("press", ok_x, ok_y);
  tmux_->mouse("move", 0, 0);
  tmux_->mouse("move", ok_x + 1, ok_y);
  ASSERT_TRUE(wait_for([&] { return tmux_->shows("[      Ok    ]"); }))
      << tmux_->screen_text();
  tmux_->mouse("release", ok_x + 1, ok_y);
  ASSERT_TRUE(wait_for([&] { return ended(); })) << tmux_->screen_text();
  EXPECT_EQ(exit_status(), 0);
  std::string log = whole_program::read_file(dir_ / "log");
  EXPECT_NE(log.find("NBROBUILD"), std::string::npos) << log;
}

TEST_F(TtyTmuxTest, TooSmallATerminalNamesTheSizeItNeedsUntilResized) {
  start();
  // The words, wrapped to the width: one blank between each.
  auto words = [&] {
    std::string out;
    for (char ch : tmux_->screen_text()) {
      bool blank = ch == ' ' || ch == '\n';
      if (!blank || (!out.empty() && out.back() != ' '))
        out += blank ? ' ' : ch;
    }
    return out;
  };
  // Smaller than the dialog, even without its edges: no cut dialog, but
  // the size it needs; the program goes on.
  for (const auto& [w, h] : {std::pair{60, 20}, std::pair{40, 12}}) {
    tmux_->tmux("resize-window -t 0 -x " + std::to_string(w) + " -y " +
                std::to_string(h));
    const std::string says = "the terminal is " + std::to_string(w) + " x " +
                             std::to_string(h) + ".";
    ASSERT_TRUE(wait_for([&] {
      return tmux_->screen().size() == std::size_t(h) &&
             words().find(says) != std::string::npos;
    })) << tmux_->screen_text();
    EXPECT_NE(words().find("The dialog needs at least "), std::string::npos);
    EXPECT_FALSE(tmux_->shows("Drives")) << tmux_->screen_text();
    // What the terminal cannot show takes no key and no click: not Tab,
    // Space or Escape for the hidden dialog, not Enter for its Ok.
    tmux_->keys("Tab Space Escape Enter Space");
    for (int y = 0; y < h; ++y) tmux_->click(w / 2, y);
  }
  // A size read after the keys, so they were read while too small.
  tmux_->tmux("resize-window -t 0 -x 41 -y 12");
  ASSERT_TRUE(wait_for([&] {
    return words().find("the terminal is 41 x 12.") != std::string::npos;
  })) << tmux_->screen_text();
  tmux_->tmux("resize-window -t 0 -x 100 -y 30");
  ASSERT_TRUE(wait_for([&] {
    return tmux_->shows("[Reset Drives]") && tmux_->shows("[▼]");
  })) << tmux_->screen_text();
  EXPECT_FALSE(tmux_->shows("needs at least"));
  EXPECT_FALSE(tmux_->shows("terminal is"));
  EXPECT_EQ(box_state("C"), "[X] ");
  EXPECT_FALSE(ended());
  EXPECT_FALSE(whole_program::file_exists(dir_ / "d/NEBRO.DAT"));
  std::string log = whole_program::read_file(dir_ / "log");
  EXPECT_EQ(log.find("NBROBUILD"), std::string::npos) << log;
  tmux_->keys("Escape");
  ASSERT_TRUE(wait_for([&] { return ended(); })) << tmux_->screen_text();
  EXPECT_EQ(exit_status(), 0);
  expect_terminal_sane();
}

TEST_F(TtyTmuxTest, KilledBySignalStillGivesTheTerminalBack) {
  // SIGABRT stands for a crash: the terminal comes back before the core.
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT}) {
    SCOPED_TRACE(sig);
    ::unlink((dir_ / "status").c_str());
    // A server of its own each time: a new session on a server that is
    // still going away can fail.
    tmux_ = std::make_unique<Tmux>(dir_.path(), "tmux-" + std::to_string(sig));
    start();
    if (sig == SIGINT) {
      tmux_->keys("C-c");
    } else {
      ASSERT_EQ(::kill(program_pid(), sig), 0);
    }
    ASSERT_TRUE(wait_for([&] { return ended(); })) << tmux_->screen_text();
    EXPECT_EQ(exit_status(), 128 + sig);  // the shell's view of the death
    EXPECT_FALSE(tmux_->shows("RiVizer for Windows"));
    expect_terminal_sane();
  }
}

// Ctrl-Z stops the program with the terminal given back; when it goes on
// (fg) the dialog is drawn again whole and takes keys as before. The pane
// runs it from a shell with job control, as a person's shell does.
TEST_F(TtyTmuxTest, StoppedByCtrlZTheTerminalComesBackAndTheDialogOnFg) {
  const std::string d = dir_.path();
  const std::string script =
      "set -m\n" + std::string(VURUREDU_BINARY) +
      " --display tty --drive C=" + shell_quote(tree_) +
      " --drive D=" + shell_quote(dir_ / "d") + " --windows-dir " +
      shell_quote(d) +
      "\ns=$?\n"
      "while [ \"$s\" = 148 ]; do\n"  // stopped: 128 + SIGTSTP
      "  touch stopped; until [ -e go-on ]; do sleep 0.02; done\n"
      "  rm -f go-on stopped; fg >/dev/null; s=$?\n"
      "done\n"
      "stty -g > after; echo $s > status; sleep 600\n";
  whole_program::write_file(dir_ / "job.sh", script);
  tmux_->start("cd " + shell_quote(d) + " && stty -g > before && env " +
               "LANG=C.UTF-8 W16_HOME=" + shell_quote(d) + " bash job.sh");
  ASSERT_TRUE(wait_for([&] { return tmux_->shows("[Reset Drives]"); }))
      << tmux_->screen_text();
  tmux_->keys("C-z");
  ASSERT_TRUE(wait_for([&] {
    return whole_program::file_exists(dir_ / "stopped");
  })) << tmux_->screen_text();
  // Given back while stopped: the shell's own screen, not the dialog.
  ASSERT_TRUE(wait_for([&] { return !tmux_->shows("RiVizer for Windows"); }))
      << tmux_->screen_text();
  whole_program::write_file(dir_ / "go-on", "");
  ASSERT_TRUE(wait_for([&] {
    return tmux_->shows("RiVizer for Windows") &&
           tmux_->shows("[Reset Drives]");
  })) << tmux_->screen_text();
  tmux_->keys("Space");
  ASSERT_TRUE(wait_for([&] { return box_state("C") == "[ ] "; }))
      << tmux_->screen_text();
  tmux_->keys("Escape");
  ASSERT_TRUE(wait_for([&] { return ended(); })) << tmux_->screen_text();
  EXPECT_EQ(exit_status(), 0);
  expect_terminal_sane();
}

// A terminal that cannot place the cursor would show a garbled screen: the
// program says so on one line, naming the way to run without one.
TEST_F(TtyTmuxTest, TerminalThatCannotPlaceTheCursorIsRefused) {
  for (const char* term : {"dumb", "no-such-terminal"}) {
    SCOPED_TRACE(term);
    ::unlink((dir_ / "status").c_str());
    tmux_ = std::make_unique<Tmux>(dir_.path(), std::string("tmux-") + term);
    start(std::string("TERM=") + term, false);
    ASSERT_TRUE(wait_for([&] { return ended(); })) << tmux_->screen_text();
    EXPECT_EQ(exit_status(), 2);
    std::string err = whole_program::read_file(dir_ / "err");
    EXPECT_EQ(err.rfind("vururedu: ", 0), 0u) << err;
    EXPECT_NE(err.find(term), std::string::npos) << err;
    EXPECT_NE(err.find("--display headless"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_FALSE(tmux_->shows("RiVizer for Windows"));
    expect_terminal_sane();
  }
}

// The colour parameters of every SGR sequence on the screen (30-48 and
// 90-107, but not 39 and 49, which are the terminal's own colours), and
// whether reverse video is among the attributes.
void sgr_of(const std::string& screen, int* colours, bool* reverse) {
  *colours = 0;
  *reverse = false;
  for (std::size_t at = screen.find("\033["); at != std::string::npos;
       at = screen.find("\033[", at + 2)) {
    std::size_t end = screen.find_first_not_of("0123456789;", at + 2);
    if (end == std::string::npos || screen[end] != 'm') continue;
    std::string params = screen.substr(at + 2, end - at - 2);
    for (std::size_t p = 0; p <= params.size();) {
      std::size_t semi = params.find(';', p);
      if (semi == std::string::npos) semi = params.size();
      int n = semi > p ? std::stoi(params.substr(p, semi - p)) : 0;
      bool colour = (n >= 30 && n <= 48) || (n >= 90 && n <= 107);
      if (colour && n != 39) ++*colours;
      if (n == 7) *reverse = true;
      p = semi + 1;
    }
  }
}

TEST_F(TtyTmuxTest, NoColorDrawsWithoutColoursAndAsciiGreysAsDash) {
  struct Case {
    const char* env;
    bool colours;
  } cases[] = {{"", true}, {"NO_COLOR=1", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env);
    ::unlink((dir_ / "status").c_str());
    tmux_ = std::make_unique<Tmux>(
        dir_.path(), std::string("tmux-") + (c.colours ? "c" : "n"));
    start(c.env);
    int colours;
    bool reverse;
    sgr_of(tmux_->screen_sgr(), &colours, &reverse);
    if (c.colours) {
      EXPECT_GT(colours, 0);
    } else {
      EXPECT_EQ(colours, 0) << tmux_->screen_sgr();
      EXPECT_TRUE(reverse);  // the focus
    }
    tmux_->keys("Escape");
    ASSERT_TRUE(wait_for([&] { return ended(); })) << tmux_->screen_text();
    EXPECT_EQ(exit_status(), 0);
  }
  // Without line drawing a greyed box reads as neither ticked nor clear.
  ::unlink((dir_ / "status").c_str());
  tmux_ = std::make_unique<Tmux>(dir_.path(), "tmux-ascii");
  start("LANG=C LC_ALL=C");
  EXPECT_TRUE(tmux_->shows("[-] E")) << tmux_->screen_text();
  EXPECT_TRUE(tmux_->shows("[X] C") || tmux_->shows("[ ] C"));
  tmux_->keys("Escape");
  ASSERT_TRUE(wait_for([&] { return ended(); })) << tmux_->screen_text();
}

// The drive dialog's caption is drawn active only while it is the active
// window: not while its progress dialog or a notice is up.
TEST_F(TtyTmuxTest, TheCaptionGoesInactiveWhileAnotherDialogIsActive) {
  start("W16_READ_AHEAD=0");
  // The caption's pen on one captured screen, and whether `also` shows
  // on that same screen.
  auto caption_pen = [&](const std::string& also, bool* seen) {
    std::string sgr = tmux_->screen_sgr();
    std::vector<std::vector<Pen>> pens = pens_of(sgr);
    std::string text;
    for (std::size_t i = 0; i < sgr.size(); ++i) {
      if (sgr[i] == '\033') {
        i = sgr.find_first_not_of("[0123456789;", i + 1);
        if (i == std::string::npos) break;
        continue;
      }
      text += sgr[i];
    }
    *seen = text.find(also) != std::string::npos;
    std::size_t at = text.find("RiVizer for Windows");
    if (at == std::string::npos) return Pen{};
    std::size_t line = text.rfind('\n', at);
    line = line == std::string::npos ? 0 : line + 1;
    int row =
        static_cast<int>(std::count(text.begin(), text.begin() + line, '\n'));
    int column = column_of(text.substr(line), at - line);
    return pen_at(pens, row, column + 2);
  };
  bool seen = false;
  const Pen active = caption_pen("Drives", &seen);
  EXPECT_TRUE(active.bold);
  tmux_->keys("Enter");
  // On the first screen that shows the progress dialog, and on every one
  // until the finish notice has come and gone.
  Pen during;
  ASSERT_TRUE(wait_for([&] {
    during = caption_pen("Total Files", &seen);
    return seen;
  })) << tmux_->screen_text();
  EXPECT_FALSE(during == active) << tmux_->screen_sgr();
  EXPECT_FALSE(during.bold);
  ASSERT_TRUE(wait_for([&] {
    Pen now = caption_pen(before_value(FINISHED_FORMAT), &seen);
    if (seen) {
      EXPECT_TRUE(now == during) << tmux_->screen_sgr();
    }
    return seen || ended();
  }));
  ASSERT_TRUE(wait_for([&] { return ended(); })) << tmux_->screen_text();
}

// Without UTF-8 (LC_ALL=C) a minimised dialog still shows its icon above
// its title, in colour as without.
TEST_F(TtyTmuxTest, MinimisedDialogShowsItsIconWithoutUtf8) {
  for (const char* env : {"LANG=C LC_ALL=C", "NO_COLOR=1 LANG=C LC_ALL=C"}) {
    SCOPED_TRACE(env);
    ::unlink((dir_ / "status").c_str());
    tmux_ = std::make_unique<Tmux>(dir_.path(),
                                   std::string("tmux-") + env[0] + env[1]);
    start(env);
    tmux_->keys("F9");
    int x, y;
    ASSERT_TRUE(wait_for([&] {
      return tmux_->find("RiVizer for Windows", &x, &y) && y == 29;
    })) << tmux_->screen_text();
    // The four rows above the title: the picture's shape, in glyphs that
    // show with colours and without.
    std::vector<std::string> rows = tmux_->screen();
    int drawn = 0;
    for (int r = std::max(0, y - 4); r < y; ++r)
      drawn +=
          static_cast<int>(std::count(rows[r].begin(), rows[r].end(), '#'));
    EXPECT_GE(drawn, 16) << tmux_->screen_text();
    tmux_->keys("F9");
    ASSERT_TRUE(wait_for([&] { return tmux_->shows("Drives"); }));
    tmux_->keys("Escape");
    ASSERT_TRUE(wait_for([&] { return ended(); })) << tmux_->screen_text();
  }
}

}  // namespace
