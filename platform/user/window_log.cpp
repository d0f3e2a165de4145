// window_log.cpp: the --log record (host.h open_window_log, window_log).
#include "platform/user/window_log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/host/printable.h"
#include "platform/user/user.h"

namespace w16 {

namespace {
// Turns the showing and hiding of windows into text lines and keeps them in memory, copying each
// to a file while one is open. The format functions only build strings; append_window_log stores
// the result. Opening, appending, resetting and reading all work on the single Log that the_log()
// creates on first use.
struct Log {
  std::vector<std::string> lines;
  std::FILE* file = nullptr;
};
Log& the_log() {
  static Log log;
  return log;
}
}  // namespace

std::string c_literal(const std::string& text) {
  std::string out = "\"";
  // Unsigned, so that a byte such as 0xC3 is not negative where char is signed and does not fall
  // below 0x20.
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (c < 0x20) {
          // Room for a backslash, x, two digits and the terminator: byte 0x1F becomes \x1F.
          char hex[5];
          std::snprintf(hex, sizeof hex, "\\x%02X", c);
          out += hex;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string format_show_line(const std::string& template_name,
                             const std::string& caption,
                             const std::vector<std::string>& statics) {
  std::string line = "show ";
  line.append(template_name).append(" ").append(c_literal(caption));
  line.push_back(':');
  for (const std::string& s : statics) {
    line += ' ';
    line += c_literal(s);
  }
  return line;
}

std::string format_hide_line(const std::string& template_name) {
  return "hide " + template_name;
}

void append_window_log(const std::string& line) {
  Log& log = the_log();
  log.lines.push_back(line);
  if (log.file) {
    std::fputs(line.c_str(), log.file);
    std::fputc('\n', log.file);
    std::fflush(log.file);
  }
}

void reset_window_log() {
  Log& log = the_log();
  if (log.file) std::fclose(log.file);
  log.file = nullptr;
  log.lines.clear();
}

// Lines logged earlier stay in memory but are not copied to the new file. An empty path just
// closes the current file and succeeds; after a failure, logging goes on in memory alone.
bool open_window_log(const std::string& path, std::string* error) {
  Log& log = the_log();
  if (log.file) std::fclose(log.file);
  log.file = nullptr;
  if (path.empty()) return true;
  log.file = std::fopen(path.c_str(), "w");
  if (!log.file) {
    if (error) {
      *error = "cannot open log " + printable(path, kQuotedInput, true) + ": " +
               std::strerror(errno);
    }
    return false;
  }
  return true;
}

// The reference is to the live list: later appends show in it, and reset_window_log empties it.
const std::vector<std::string>& window_log() { return the_log().lines; }

}  // namespace w16
