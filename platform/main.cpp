// main.cpp: process entry. Reads the platform's options and W16.INI, sets
// up drives, the Windows directory, resources, the instance lock, the
// display, scripted input and the log, then calls the program's WinMain.
//
//   vururedu [--drive X=DIR]... [--windows-dir DIR]
//            [--display tty|window|headless] [--input FILE|-] [--log FILE]
//   vururedu --help | --version
//
// Every option also takes the form --name=value. A platform error (bad
// option, letter or directory, a drive given twice, a bad value of an
// environment variable, unreadable or bad script, log that cannot be
// opened, an instance lock that cannot be had, a display that cannot run)
// is one line on stderr and exit status 2.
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
  std::exit(2);
}

bool is_directory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Why `path` is no directory to use, or "" when it is one.
std::string directory_problem(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT)
      return "no such directory " +
             w16::printable(path, w16::kQuotedInput, true);
    return "cannot reach " + w16::printable(path, w16::kQuotedInput, true) +
           ": " + std::strerror(errno);
  }
  if (!S_ISDIR(st.st_mode))
    return w16::printable(path, w16::kQuotedInput, true) +
           " is not a directory";
  return "";
}

void print_usage() {
  const std::string displays = "--display " + w16::display_backend_names();
  const std::pair<std::string, const char*> options[] = {
      {"--drive X=DIR", "map drive X: (C to Z) to the host directory DIR"},
      {"--windows-dir DIR", "the Windows directory (where DAVUZOZO.INI is)"},
#ifdef VURUREDU_WINDOW_DISPLAY
      {displays,
       "the display (default: tty on a terminal, else window on a desktop, "
       "else headless)"},
#else
      {displays, "the display (default: tty on a terminal, else headless)"},
#endif
      {"--input FILE|-", "scripted input, one event a line (- for stdin)"},
      {"--log FILE", "write a line to FILE for every window shown and gone"},
      {"--help", "print this help and exit"},
      {"--version", "print the name and version and exit"},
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
  std::printf(
      "\nEnvironment: W16_HOME (the platform directory, default "
      "~/.config/w16),\n"
      "W16_READ_AHEAD, NO_COLOR. Exit status: 0 done, 1 the catalog could "
      "not be\n"
      "written, 2 a platform error. See vururedu(1).\n");
}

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

Environment read_environment() {
  Environment e;
  e.home = variable("HOME");
  e.w16_home = variable("W16_HOME");
  e.xdg_config_home = variable("XDG_CONFIG_HOME");
  if (std::string v = variable("W16_READ_AHEAD"); !v.empty()) {
    auto n = whole_number(v, w16::dosfs::kMaxReadAheadWorkers);
    if (!n) {
      fail("W16_READ_AHEAD=" + v + ": expected a number of workers from 0 to " +
           std::to_string(w16::dosfs::kMaxReadAheadWorkers));
    }
    e.read_ahead = int(*n);
  }
  if (std::string v = variable("W16_FAIL_WRITES_AFTER"); !v.empty()) {
    auto n = whole_number(v, INT64_MAX);
    if (!n) {
      fail("W16_FAIL_WRITES_AFTER=" + v +
           ": expected a number of bytes, 0 or more");
    }
    e.fail_writes_after = *n;
  }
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

std::string home_directory(const Environment& env) {
  if (!env.home.empty()) return env.home;
  if (passwd* pw = getpwuid(getuid())) return pw->pw_dir;
  return "/";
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

struct Options {
  std::map<char, std::string> drives;
  bool have_drives = false;
  std::string windows_dir;
  std::string display;  // "" or a name of the display table
  std::string input;
  bool have_input = false;
  std::string log;
};

Options parse_options(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string name = arg, value;
    bool inline_value = false;
    if (arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos) {
      name = arg.substr(0, arg.find('='));
      value = arg.substr(arg.find('=') + 1);
      inline_value = true;
    }
    if (arg == "--help") {
      print_usage();
      std::exit(0);
    }
    if (arg == "--version") {
      std::printf("vururedu %s\n", VURUREDU_VERSION);
      std::exit(0);
    }
    bool known = name == "--drive" || name == "--windows-dir" ||
                 name == "--display" || name == "--input" || name == "--log";
    if (!known) fail("unknown option '" + w16::printable(arg) + "'");
    if (!inline_value) {
      if (i + 1 >= argc)
        fail("option " + w16::printable(name) + " needs a value");
      value = argv[++i];
    }
    if (name == "--drive") {
      std::string::size_type eq = value.find('=');
      if (eq != 1)
        fail("--drive " + w16::printable(value) + ": expected X=DIR");
      char letter =
          static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
      if (!w16::is_drive_letter(letter)) {
        fail("--drive " + w16::printable(value) + ": bad drive letter '" +
             w16::printable(value.substr(0, 1)) + "' (C to Z)");
      }
      std::string dir = value.substr(2);
      if (o.drives.count(letter)) {
        fail("--drive " + value + ": drive " + std::string(1, letter) +
             " is given twice");
      }
      if (std::string problem = directory_problem(dir); !problem.empty()) {
        fail("--drive " + w16::printable(value) + ": " + problem);
      }
      o.drives[letter] = dir;
      o.have_drives = true;
    } else if (name == "--windows-dir") {
      if (std::string problem = directory_problem(value); !problem.empty())
        fail("--windows-dir: " + problem);
      o.windows_dir = value;
    } else if (name == "--display") {
      if (!w16::find_display_backend(value)) {
        // "a|b|c" reads "a, b or c".
        std::string names = w16::display_backend_names();
        std::size_t last = names.rfind('|');
        if (last != std::string::npos) names.replace(last, 1, " or ");
        for (std::size_t at; (at = names.find('|')) != std::string::npos;) {
          names.replace(at, 1, ", ");
        }
        fail("--display " + w16::printable(value) + ": expected " + names);
      }
      o.display = value;
    } else if (name == "--input") {
      o.input = value;
      o.have_input = true;
    } else {
      o.log = value;
    }
  }
  return o;
}

std::string read_script(const std::string& source) {
  std::ostringstream text;
  if (source == "-") {
    text << std::cin.rdbuf();
    return text.str();
  }
  if (is_directory(source)) {
    fail("cannot read input script " +
         w16::printable(source, w16::kQuotedInput, true) + ": " +
         std::strerror(EISDIR));
  }
  std::ifstream in(source, std::ios::binary);
  if (!in) {
    fail("cannot read input script " +
         w16::printable(source, w16::kQuotedInput, true) + ": " +
         std::strerror(errno));
  }
  text << in.rdbuf();
  return text.str();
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

}  // namespace

int main(int argc, char** argv) {
  // Large blocks (a huge directory's listing, its table of aliases taken,
  // the catalog's table of names) are mapped and given back whole when
  // freed. Left to itself, malloc raises this threshold each time such a
  // block is freed, and the next large ones come from the heap, whose
  // freed room stays resident: 6 MB more at a directory of a million files.
  mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
  Options o = parse_options(argc, argv);
  const Environment env = read_environment();
  if (env.read_ahead) w16::dosfs::set_read_ahead_workers(*env.read_ahead);
  if (env.fail_writes_after) w16::fail_writes_after(*env.fail_writes_after);
  if (env.unknown_types) w16::dosfs::set_entry_types_unknown(true);

  // A platform directory named by W16_HOME must be there (a typo would
  // otherwise make a tree of its own); only the default one is made.
  std::string platform_dir;
  if (!env.w16_home.empty()) {
    platform_dir = env.w16_home;
    if (std::string problem = directory_problem(platform_dir);
        !problem.empty()) {
      fail("W16_HOME: " + problem);
    }
  } else {
    platform_dir =
        (!env.xdg_config_home.empty() ? env.xdg_config_home
                                      : home_directory(env) + "/.config") +
        "/w16";
    if (std::string error;
        !w16::profile::make_directories(platform_dir, &error)) {
      fail("cannot create platform directory: " + error);
    }
  }
  w16::set_windows_directory(o.windows_dir.empty() ? platform_dir
                                                   : o.windows_dir);
  // What is opened there by name (the lock, W16.INI, the settings file)
  // is never a thing that another user could have put in the way.
  if (std::string why = w16::unsafe_directory(platform_dir); !why.empty()) {
    fail("platform directory " + why);
  }
  if (std::string why = w16::unsafe_directory(w16::windows_directory());
      !why.empty()) {
    fail("Windows directory " + why);
  }

  std::map<char, std::string> drives =
      o.have_drives ? o.drives : read_drive_map(platform_dir + "/W16.INI");
  if (drives.empty()) drives['C'] = home_directory(env);
  for (const auto& [letter, dir] : drives) {
    std::string error;
    if (!w16::map_drive(letter, dir, &error)) {
      fail("drive " + std::string(1, letter) + ": " + error);
    }
  }

  w16::register_module_resources(&module_resources);
  // The lock never fails open: a copy that cannot tell whether another
  // runs does not start.
  std::string lock_error;
  w16::InstanceLock lock =
      w16::take_instance_lock(platform_dir, "VURUREDU", &lock_error);
  if (lock == w16::InstanceLock::kFailed) fail(lock_error);
  bool previous = lock == w16::InstanceLock::kHeldByAnother;

  std::string script;
  if (o.have_input) {
    script = read_script(o.input);
    std::string error;
    if (!w16::set_input_script(script, &error)) {
      fail("script " + w16::printable(o.input, w16::kQuotedInput, true) + ": " +
           error);
    }
  }
  if (!o.log.empty()) {
    std::string error;
    if (!w16::open_window_log(o.log, &error)) fail(error);
  }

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

  INT16 status = WinMain(1, previous ? 1 : 0, "", 1);
  // A session that the host ended by losing its desktop ends with 2 even
  // when the program itself ends well.
  return std::max<int>(status, w16::session_end_status());
}
