// main.cpp: process entry. Reads the platform's options, the environment
// and W16.INI, sets up drives, the Windows directory, resources, the
// instance lock, the display, scripted input and the log, then calls the
// program's WinMain.
//
//   vururedu [--drive X=DIR]... [--windows-dir DIR]
//            [--display tty|window|headless] [--input FILE|-] [--log FILE]
//   vururedu --help | --version
//
// Every option also takes the form --name=value, and `--` ends the options.
// A usage error (an unknown option or an argument, a missing value, a bad
// drive letter, a drive given twice, a directory that is not there) is one
// line on stderr, then the line that points to --help, and exit status 2.
// Any other platform error (a bad value of an environment variable, an
// unreadable or bad script, a log that cannot be opened, an instance lock
// that cannot be had, a display that cannot run) is one line on stderr and
// exit status 2. Every input quoted in a message goes through printable().
//
// Nothing is made on disk before the options and the environment have been
// checked: the default platform directory is made only then.
//
// The environment is read here, once, and handed down: no other file of
// the platform calls getenv. The process ends through one exit sequence
// (end_process), whether WinMain returns or the program calls exit.
#include <malloc.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/display/backends.h"
#include "platform/dos/drives.h"
#include "platform/dos/listing.h"
#include "platform/dos/read_ahead.h"
#include "platform/dos/stream.h"
#include "platform/host/exit_status.h"
#include "platform/host/printable.h"
#include "platform/host/safe_directory.h"
#include "platform/host/write_budget.h"
#include "platform/kernel/instance.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/profile_store.h"
#include "platform/kernel/windows_dir.h"
#include "platform/resource.h"
#include "platform/user/user.h"

namespace {

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "vururedu: %s\n", message.c_str());
  std::exit(w16::kExitPlatformError);
}

// A fault of the command line itself: the message, then where to read how
// it is used.
[[noreturn]] void usage_error(const std::string& message) {
  std::fprintf(stderr,
               "vururedu: %s\n"
               "Try 'vururedu --help' for more information.\n",
               message.c_str());
  std::exit(w16::kExitPlatformError);
}

std::string quoted(const std::string& text) { return w16::printable(text); }
std::string quoted_path(const std::string& path) {
  return w16::printable(path, w16::kQuotedInput, true);
}

bool is_directory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Why `path` is no directory to use, or "" when it is one.
std::string directory_problem(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return "no such directory " + quoted_path(path);
    return "cannot reach " + quoted_path(path) + ": " + std::strerror(errno);
  }
  if (!S_ISDIR(st.st_mode)) return quoted_path(path) + " is not a directory";
  return "";
}

// ---- --help and --version ---------------------------------------------------

#ifdef VURUREDU_WINDOW_DISPLAY
constexpr const char* kDisplayDefault =
    "The display is tty when standard input and output are terminals, else\n"
    "window when a desktop is there, else headless.\n";
#else
constexpr const char* kDisplayDefault =
    "The display is tty when standard input and output are terminals, else\n"
    "headless.\n";
#endif

// One line per option and per variable, 80 columns at most.
void print_usage() {
  const std::string displays = "--display " + w16::display_backend_names();
  const std::pair<std::string, const char*> options[] = {
      {"--drive X=DIR", "map drive X: (C to Z) to the directory DIR"},
      {"--windows-dir DIR", "the Windows directory (where DAVUZOZO.INI is)"},
      {displays, "the display (default: below)"},
      {"--input FILE|-", "scripted input, one event a line (- for stdin)"},
      {"--log FILE", "log to FILE every window shown and gone"},
      {"--help", "print this help and exit"},
      {"--version", "print the version and the licence and exit"},
      {"--", "end the options"},
  };
  const std::pair<const char*, const char*> variables[] = {
      {"W16_HOME", "the platform directory (default $XDG_CONFIG_HOME/w16)"},
      {"XDG_CONFIG_HOME", "its parent, when absolute (default ~/.config)"},
      {"HOME", "your home directory: C: when no drive is mapped"},
      {"W16_READ_AHEAD", "threads that list directories ahead (0 to 8)"},
      {"W16_FAIL_WRITES_AFTER",
       "N: every file write fails after N bytes (tests)"},
      {"W16_UNKNOWN_TYPES", "set: each entry's kind asked of the file (tests)"},
      {"W16_SCREENSHOT", "FILE.png: the window display's frames go there"},
      {"TERM", "the terminal's type (tty display)"},
      {"NO_COLOR", "set and not empty: the terminal display in no colours"},
      {"TMPDIR", "where the tty display keeps the program's output aside"},
      {"DISPLAY", "an X11 desktop for the window display"},
      {"WAYLAND_DISPLAY", "a Wayland desktop for the window display"},
  };
  std::size_t width = 0;
  for (const auto& [option, what] : options) {
    width = std::max(width, option.size());
  }
  std::printf(
      "Usage: vururedu [OPTION]...\n"
      "Catalogues the files of the chosen drives (a dialog program).\n\n");
  for (const auto& [option, what] : options) {
    std::printf("  %-*s  %s\n", static_cast<int>(width), option.c_str(), what);
  }
  std::printf("\n%s\nEnvironment:\n", kDisplayDefault);
  width = 0;
  for (const auto& [name, what] : variables) {
    width = std::max(width, std::strlen(name));
  }
  for (const auto& [name, what] : variables) {
    std::printf("  %-*s  %s\n", static_cast<int>(width), name, what);
  }
  std::printf(
      "\nExit status: 0 done, 1 the catalog could not be written, 2 a "
      "platform\nerror. See vururedu(1).\n");
}

void print_version() {
  std::printf(
      "vururedu %s\n"
      "Copyright (C) 2026-2027 The vururedu developers\n"
      "Licence: MIT (Expat). This is free software: you may change and share "
      "it.\n"
      "There is NO WARRANTY, to the extent permitted by law.\n",
      VURUREDU_VERSION);
}

// Prints with `print` and ends: 0, or 1 with a message when standard
// output cannot take it all (a full disk, a closed pipe, no stdout).
[[noreturn]] void print_and_exit(void (*print)()) {
  // A closed pipe is a write error here, not a signal that ends the
  // process without a word.
  std::signal(SIGPIPE, SIG_IGN);
  errno = 0;
  print();
  bool failed = std::fflush(stdout) != 0 || std::ferror(stdout);
  int err = errno;
  if (std::fclose(stdout) != 0 && !failed) {
    failed = true;
    err = errno;
  }
  if (failed) {
    std::fprintf(stderr, "vururedu: cannot write to standard output: %s\n",
                 err ? std::strerror(err) : "write error");
    std::exit(w16::kExitWriteFailed);
  }
  std::exit(w16::kExitDone);
}

// ---- The options --------------------------------------------------------------

struct Options {
  std::map<char, std::string> drives;
  bool have_drives = false;
  std::string windows_dir;
  std::string display;  // "" or a name of the display table
  std::string input;
  bool have_input = false;
  std::string log;
};

// --drive VALUE: X=DIR, a letter from C to Z given once, DIR a directory.
void add_drive(Options& o, const std::string& value) {
  const std::string option = "--drive " + quoted(value);
  if (value.find('=') != 1) usage_error(option + ": expected X=DIR");
  char letter =
      static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
  if (!w16::is_drive_letter(letter)) {
    usage_error(option + ": bad drive letter '" + quoted(value.substr(0, 1)) +
                "' (C to Z)");
  }
  if (o.drives.count(letter)) {
    usage_error(option + ": drive " + std::string(1, letter) +
                " is given twice");
  }
  std::string dir = value.substr(2);
  if (std::string problem = directory_problem(dir); !problem.empty()) {
    usage_error(option + ": " + problem);
  }
  o.drives[letter] = dir;
  o.have_drives = true;
}

// "a|b|c" as a message reads it: "a, b or c".
std::string display_choices() {
  std::string names = w16::display_backend_names();
  std::size_t last = names.rfind('|');
  if (last != std::string::npos) names.replace(last, 1, " or ");
  for (std::size_t at; (at = names.find('|')) != std::string::npos;) {
    names.replace(at, 1, ", ");
  }
  return names;
}

// One option and its value.
void take_option(Options& o, const std::string& name,
                 const std::string& value) {
  if (name == "--drive") {
    add_drive(o, value);
  } else if (name == "--windows-dir") {
    if (std::string problem = directory_problem(value); !problem.empty())
      usage_error("--windows-dir: " + problem);
    o.windows_dir = value;
  } else if (name == "--display") {
    if (!w16::find_display_backend(value)) {
      usage_error("--display " + quoted(value) + ": expected " +
                  display_choices());
    }
    o.display = value;
  } else if (name == "--input") {
    o.input = value;
    o.have_input = true;
  } else {
    o.log = value;
  }
}

Options parse_options(int argc, char** argv) {
  Options o;
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // The program itself takes no arguments.
    if (options_end || arg.rfind("-", 0) != 0 || arg == "-") {
      usage_error("unexpected argument '" + quoted(arg) + "'");
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    if (arg == "--help") print_and_exit(print_usage);
    if (arg == "--version") print_and_exit(print_version);
    std::string name = arg, value;
    const std::size_t eq = arg.find('=');
    const bool inline_value =
        arg.rfind("--", 0) == 0 && eq != std::string::npos;
    if (inline_value) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    const bool known = name == "--drive" || name == "--windows-dir" ||
                       name == "--display" || name == "--input" ||
                       name == "--log";
    if (!known) usage_error("unknown option '" + quoted(arg) + "'");
    if (!inline_value) {
      if (i + 1 >= argc) usage_error("option " + name + " needs a value");
      value = argv[++i];
    }
    take_option(o, name, value);
  }
  return o;
}

// ---- The environment ----------------------------------------------------------

// The environment variables that the platform heeds, read once. A variable
// that is set but empty counts as unset.
struct Environment {
  std::string home;                               // $HOME
  std::string w16_home;                           // $W16_HOME
  std::string xdg_config_home;                    // $XDG_CONFIG_HOME
  std::optional<int> read_ahead;                  // $W16_READ_AHEAD
  std::optional<std::int64_t> fail_writes_after;  // $W16_FAIL_WRITES_AFTER
  bool unknown_types = false;                     // $W16_UNKNOWN_TYPES (tests)
  w16::DisplayEnvironment display;  // TERM, NO_COLOR, DISPLAY, ...
};

std::string variable(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// The whole of `text` as a number from 0 to `max`, digits only (no sign,
// no blanks, nothing after them); nullopt otherwise.
std::optional<std::int64_t> whole_number(const std::string& text,
                                         std::int64_t max) {
  if (text.empty()) return std::nullopt;
  std::int64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    if (digit > max || n > (max - digit) / 10) return std::nullopt;
    n = n * 10 + digit;
  }
  return n;
}

// The number that `name` gives, from 0 to `max`; a platform error naming
// `expected` when it is set to anything else.
std::optional<std::int64_t> number_variable(const char* name, std::int64_t max,
                                            const std::string& expected) {
  const std::string v = variable(name);
  if (v.empty()) return std::nullopt;
  auto n = whole_number(v, max);
  if (!n) fail(std::string(name) + "=" + quoted(v) + ": expected " + expected);
  return n;
}

Environment read_environment() {
  Environment e;
  e.home = variable("HOME");
  e.w16_home = variable("W16_HOME");
  // The XDG base directory rules: a relative path is ignored.
  e.xdg_config_home = variable("XDG_CONFIG_HOME");
  if (e.xdg_config_home.rfind('/', 0) != 0) e.xdg_config_home.clear();
  const int max_workers = w16::dosfs::kMaxReadAheadWorkers;
  if (auto n = number_variable(
          "W16_READ_AHEAD", max_workers,
          "a number of workers from 0 to " + std::to_string(max_workers))) {
    e.read_ahead = int(*n);
  }
  e.fail_writes_after = number_variable("W16_FAIL_WRITES_AFTER", INT64_MAX,
                                        "a number of bytes, 0 or more");
  e.unknown_types = !variable("W16_UNKNOWN_TYPES").empty();
  e.display.term = variable("TERM");
  e.display.no_color = !variable("NO_COLOR").empty();
  e.display.x_display = variable("DISPLAY");
  e.display.wayland_display = variable("WAYLAND_DISPLAY");
  e.display.desktop =
      !e.display.x_display.empty() || !e.display.wayland_display.empty();
  e.display.screenshot = variable("W16_SCREENSHOT");
  if (std::string tmp = variable("TMPDIR"); !tmp.empty()) {
    e.display.temp_dir = tmp;
  }
  return e;
}

// $HOME, or, where it is unset (a job started with a bare environment),
// the home directory of the user's account, as the shell and ssh find it.
std::string home_directory(const Environment& env) {
  if (!env.home.empty()) return env.home;
  if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir)
    return pw->pw_dir;
  fail("no home directory: HOME is not set and the account names none");
}

// ---- Where things are ---------------------------------------------------------

// The platform directory: $W16_HOME, which must be there (a typo would
// otherwise make a tree of its own), else ${XDG_CONFIG_HOME:-~/.config}/w16,
// which is made when missing (`*is_default` says which it is).
std::string platform_directory(const Environment& env, bool* is_default) {
  *is_default = env.w16_home.empty();
  if (!*is_default) {
    if (std::string problem = directory_problem(env.w16_home);
        !problem.empty()) {
      fail("W16_HOME: " + problem);
    }
    return env.w16_home;
  }
  const std::string config = !env.xdg_config_home.empty()
                                 ? env.xdg_config_home
                                 : home_directory(env) + "/.config";
  return config + "/w16";
}

// What is opened in the platform and Windows directories by name (the
// lock, W16.INI, the settings file) is never a thing that another user
// could have put in the way. A default platform directory not made yet is
// looked at once it is (`made` false: only those that are there).
void refuse_unsafe_directories(const std::string& platform_dir, bool made) {
  const std::pair<const char*, std::string> dirs[] = {
      {"platform directory ", platform_dir},
      {"Windows directory ", w16::windows_directory()},
  };
  for (const auto& [what, dir] : dirs) {
    if (!made && !is_directory(dir)) continue;
    if (std::string why = w16::unsafe_directory(dir); !why.empty()) {
      fail(what + why);
    }
  }
}

// The [Drives] section of W16.INI: letter -> host directory, the first line
// of a letter being the one read. A missing file gives no map; keys that are
// not one letter are passed over; a file that cannot be read is an error.
std::map<char, std::string> read_drive_map(const std::string& ini_path) {
  std::vector<std::pair<std::string, std::string>> entries;
  std::string error;
  if (!w16::read_profile_section(ini_path, "Drives", &entries, &error)) {
    fail(error);
  }
  std::map<char, std::string> map;
  for (const auto& [key, value] : entries) {
    if (key.size() != 1) continue;
    map.emplace(
        static_cast<char>(std::toupper(static_cast<unsigned char>(key[0]))),
        value);
  }
  return map;
}

// The drives: those of the options, else W16.INI's, else C: the home
// directory.
void map_drives(const Options& o, const Environment& env,
                const std::string& platform_dir) {
  std::map<char, std::string> drives =
      o.have_drives ? o.drives : read_drive_map(platform_dir + "/W16.INI");
  if (drives.empty()) drives['C'] = home_directory(env);
  for (const auto& [letter, dir] : drives) {
    std::string error;
    if (!w16::map_drive(letter, dir, &error)) {
      fail("drive " + std::string(1, letter) + ": " + error);
    }
  }
}

std::string read_script(const std::string& source) {
  std::ostringstream text;
  if (source == "-") {
    text << std::cin.rdbuf();
    return text.str();
  }
  if (is_directory(source)) {
    fail("cannot read input script " + quoted_path(source) + ": " +
         std::strerror(EISDIR));
  }
  std::ifstream in(source, std::ios::binary);
  if (!in) {
    fail("cannot read input script " + quoted_path(source) + ": " +
         std::strerror(errno));
  }
  text << in.rdbuf();
  return text.str();
}

// The script (--input) read and parsed, and the log (--log) opened.
void set_up_input_and_log(const Options& o) {
  if (o.have_input) {
    std::string error;
    if (!w16::set_input_script(read_script(o.input), &error)) {
      fail("script " + quoted_path(o.input) + ": " + error);
    }
  }
  if (!o.log.empty()) {
    std::string error;
    if (!w16::open_window_log(o.log, &error)) fail(error);
  }
}

w16::Display* active_display = nullptr;

// The end of the process, however it comes (WinMain returns, the program
// calls exit(1) after the catalog could not be written, a platform error
// exits with 2): the terminal or the desktop window is given back first
// (with what was printed meanwhile), then the workers reading ahead are
// stopped, then every stream the program left open is flushed and closed.
// A signal that ends the process gives the terminal back on its own path
// (tty_restore).
void end_process() {
  std::fflush(stdout);
  std::fflush(stderr);
  if (active_display) active_display->restore();
  w16::dosfs::stop_read_ahead();
  w16::close_all_streams();
  std::fflush(nullptr);
}

// The display that --display names, else the first of the table that
// wants this environment; none (the null display) when none does.
void open_display(const Options& o, const Environment& env) {
  const w16::DisplayBackend* backend = nullptr;
  if (!o.display.empty()) {
    backend = w16::find_display_backend(o.display);
  } else {
    for (const w16::DisplayBackend& b : w16::display_backends()) {
      if (b.wanted(env.display)) {
        backend = &b;
        break;
      }
    }
  }
  if (backend) {
    std::string error;
    active_display = backend->open(env.display, &error);
    if (!active_display) fail(error);
  }
  w16::set_display(active_display);
  // Registered after the display is made, so that it runs before the
  // display's own static is destroyed; before this point a platform error
  // has nothing to give back.
  std::atexit(end_process);
}

}  // namespace

int main(int argc, char** argv) {
  // Large blocks (a huge directory's listing, its table of aliases taken,
  // the catalog's table of names) are mapped and given back whole when
  // freed. Left to itself, malloc raises this threshold each time such a
  // block is freed, and the next large ones come from the heap, whose
  // freed room stays resident: 6 MB more at a directory of a million files.
  mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
  const Options o = parse_options(argc, argv);
  const Environment env = read_environment();
  if (env.read_ahead) w16::dosfs::set_read_ahead_workers(*env.read_ahead);
  if (env.fail_writes_after) w16::fail_writes_after(*env.fail_writes_after);
  if (env.unknown_types) w16::dosfs::set_entry_types_unknown(true);

  bool default_dir = false;
  const std::string platform_dir = platform_directory(env, &default_dir);
  w16::set_windows_directory(o.windows_dir.empty() ? platform_dir
                                                   : o.windows_dir);
  refuse_unsafe_directories(platform_dir, false);
  map_drives(o, env, platform_dir);
  set_up_input_and_log(o);
  // Everything is checked: only now is anything made.
  if (default_dir && !is_directory(platform_dir)) {
    // Its user's alone, whatever the umask: one that the group may write
    // would be refused.
    if (std::string error;
        !w16::profile::make_directories(platform_dir, &error, 0700)) {
      fail("cannot create platform directory: " + error);
    }
    refuse_unsafe_directories(platform_dir, true);
  }

  w16::register_module_resources(&module_resources);
  // The lock never fails open: a copy that cannot tell whether another
  // runs does not start.
  std::string lock_error;
  w16::InstanceLock lock =
      w16::take_instance_lock(platform_dir, "VURUREDU", &lock_error);
  if (lock == w16::InstanceLock::kFailed) fail(lock_error);
  const bool previous = lock == w16::InstanceLock::kHeldByAnother;

  open_display(o, env);
  INT16 status = WinMain(1, previous ? 1 : 0, "", 1);
  // A session that the host ended by losing its desktop ends with 2 even
  // when the program itself ends well.
  return std::max<int>(status, w16::session_end_status());
}
