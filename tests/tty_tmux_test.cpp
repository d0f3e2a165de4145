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
  // A left press and release at a 0-based cell, as xterm's SGR reports.
  void click(int x, int y) {
    std::string report =
        "\033[<0;" + std::to_string(x + 1) + ";" + std::to_string(y + 1) + "M" +
        "\033[<0;" + std::to_string(x + 1) + ";" + std::to_string(y + 1) + "m";
    std::string hex;
    char byte[4];
    for (unsigned char c : report) {
      std::snprintf(byte, sizeof byte, "%02x", c);
      hex += std::string(" ") + byte;
    }
    tmux("send-keys -t 0 -H" + hex);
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
  void start(const std::string& env = "", bool expect_dialog = true) {
    std::string d = dir_.path();
    std::string program = std::string(VURUREDU_BINARY) +
                          " --display tty --drive C=" + shell_quote(tree_) +
                          " --drive D=" + shell_quote(dir_ / "d") +
                          " --windows-dir " + shell_quote(d) + " --log " +
                          shell_quote(d + "/log");
    std::string command =
        "cd " + shell_quote(d) +
        " && trap 'true' INT && ulimit -c 0 && stty -g > before && " +
        "env LANG=C.UTF-8 W16_HOME=" + shell_quote(d) + " " + env + " sh -c " +
        shell_quote("echo $$ > pid; exec " + program +
                    (expect_dialog ? "" : " 2> err")) +
        "; echo $? > status.new; " +
        "stty -g > after; mv status.new status; sleep 600";
    tmux_->start("sh -c " + shell_quote(command));
    if (!expect_dialog) return;
    ASSERT_TRUE(wait_for([&] { return tmux_->shows("RiVizer for Windows"); }))
        << tmux_->screen_text();
  }
  bool ended() { return whole_program::file_exists(dir_ / "status"); }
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
  // frame lines and blanks, up to the next frame line (or window border).
  std::string field_after(const std::string& label) {
    for (const std::string& row : tmux_->screen()) {
      std::size_t at = row.find(label);
      if (at == std::string::npos) continue;
      std::string rest = row.substr(at + label.size());
      for (const char* line : {"│", "║", "|"}) {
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
  ASSERT_TRUE(wait_for([&] { return tmux_->shows("▀▀▀▀"); }))
      << tmux_->screen_text();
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

TEST_F(TtyTmuxTest, MinimiseBoxAndAltMMinimiseAndTheIconRestores) {
  start();
  struct Way {
    const char* what;
    std::function<void()> minimise;
  } ways[] = {
      {"a click on the minimise box",
       [&] { ASSERT_TRUE(tmux_->click_on("[▼]", 1)); }},
      {"Alt-M", [&] { tmux_->keys("M-m"); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    way.minimise();
    ASSERT_TRUE(wait_for([&] { return !tmux_->shows("Drives"); }))
        << tmux_->screen_text();
    int x, y;
    ASSERT_TRUE(tmux_->find("RiVizer for Windows", &x, &y));
    EXPECT_EQ(y, 29);
    EXPECT_TRUE(tmux_->shows("▀▀▀▀▀▀▀▀"));
    // The picture above the caption is part of the icon too.
    tmux_->click(x + 8, y - 2);
    ASSERT_TRUE(wait_for([&] { return tmux_->shows("Drives"); }))
        << tmux_->screen_text();
    EXPECT_FALSE(tmux_->shows("▀▀▀▀"));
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
  ASSERT_TRUE(wait_for([&] { return tmux_->shows("▀▀▀▀"); }))
      << tmux_->screen_text();
  // The notice comes up over the icon, and is logged.
  ASSERT_TRUE(wait_for([&] {
    return tmux_->shows(before_value(FINISHED_FORMAT)) && tmux_->shows("▀▀▀▀");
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
  ASSERT_TRUE(wait_for([&] { return tmux_->shows("▀▀▀▀"); }))
      << tmux_->screen_text();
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

TEST_F(TtyTmuxTest, FramesShowRoundTheControls) {
  start();
  // C's box, framed, with the frame of D's box below joined to it.
  // The frames come with the 3-D look, drawn after the controls: wait for
  // the whole picture rather than take the first screen.
  int x, y;
  ASSERT_NE(find_box("C", &x, &y), "?");
  ASSERT_GT(y, 0);
  auto framed = [&] {
    std::vector<std::string> rows = tmux_->screen();
    return y + 1 < int(rows.size()) &&
           rows[y].find("│[X] C│") != std::string::npos &&
           rows[y - 1].find("┌─────┐") != std::string::npos &&
           rows[y + 1].find("├─────┤") != std::string::npos;
  };
  EXPECT_TRUE(wait_for(framed)) << tmux_->screen_text();
  tmux_->keys("Enter");
  wait_for_progress();
  EXPECT_TRUE(wait_for([&] { return tmux_->shows("│Total Files│"); }))
      << tmux_->screen_text();
  ASSERT_TRUE(wait_for([&] { return ended(); })) << tmux_->screen_text();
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

TEST_F(TtyTmuxTest, FatalWriteEndsWithStatus1AndTheMessageAfterTheDialogs) {
  start("W16_FAIL_WRITES_AFTER=20000");
  tmux_->keys("Enter");
  ASSERT_TRUE(wait_for([&] { return ended(); })) << tmux_->screen_text();
  EXPECT_EQ(exit_status(), 1);
  // Printed once the terminal was given back, so it is still there.
  EXPECT_TRUE(tmux_->shows(without_line_end(WRITE_FAILURE_TEXT)))
      << tmux_->screen_text();
  EXPECT_FALSE(tmux_->shows("RiVizer for Windows"));
  expect_terminal_sane();
}

TEST_F(TtyTmuxTest, ResizedTerminalIsDrawnAgainCutOrWhole) {
  start();
  // Narrower than the dialog: it is cut at the edge, the program goes on.
  tmux_->tmux("resize-window -t 0 -x 40 -y 12");
  ASSERT_TRUE(wait_for([&] {
    std::vector<std::string> rows = tmux_->screen();
    return rows.size() == 12 && tmux_->shows("Drives") &&
           !tmux_->shows("Save Settings");
  })) << tmux_->screen_text();
  tmux_->tmux("resize-window -t 0 -x 100 -y 30");
  ASSERT_TRUE(wait_for([&] {
    return tmux_->shows("[Reset Drives]") && tmux_->shows("[▼]");
  })) << tmux_->screen_text();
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

}  // namespace
