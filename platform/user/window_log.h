// window_log.h: the --log record of windows shown and gone.
//
// Line format (one space between the parts, nothing at the end):
//   show TEMPLATE "caption": "text" "text"
//   hide TEMPLATE
// The caption is always written, "" when the window has none; after the
// colon comes one space and one literal per static control, in template
// order (no space and no literal when there is none). Literals use C
// escapes: \" \\ \n \r, other bytes below 0x20 as \xHH (two hex digits,
// upper case); bytes from 0x20 up are written as they are.
#pragma once

#include <string>
#include <vector>

namespace w16 {

std::string c_literal(const std::string& text);
std::string format_show_line(const std::string& template_name,
                             const std::string& caption,
                             const std::vector<std::string>& statics);
std::string format_hide_line(const std::string& template_name);

// Appends a line to window_log() and, when a log file is open, writes it
// there at once (flushed, so a crash keeps what went before).
void append_window_log(const std::string& line);
// Closes the log file and forgets every line (reset_user).
void reset_window_log();

}  // namespace w16
