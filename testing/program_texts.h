// program_texts.h: the program's texts (resources/texts.h) as the tests look
// for them: filled in, quoted as the window log writes them, or cut before
// their value.
#pragma once

#include <cstdio>
#include <string>

#include "platform/user/window_log.h"
#include "resources/texts.h"

namespace testing_support {

// `format` with its one value filled in.
template <typename Value>
std::string filled(const char* format, Value value) {
  char text[256];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// `text` as the window log writes it: a C string literal, quotes included.
inline std::string logged(const std::string& text) {
  return w16::c_literal(text);
}

// The line that a headless run writes on standard error when it shows the
// notice or message box `text`.
inline std::string headless_line(const std::string& text) {
  return "vururedu: " + text + "\n";
}

// The part of `format` before its first value: what is seen of the text
// whatever the value.
inline std::string before_value(const char* format) {
  const std::string text = format;
  return text.substr(0, text.find('%'));
}

// The part of `format` after its one value (a %s or %u).
inline std::string after_value(const char* format) {
  const std::string text = format;
  const std::size_t at = text.find('%');
  return at == std::string::npos ? "" : text.substr(at + 2);
}

// Whether the window log line `line` shows `format` filled with any value:
// it holds the format's start and ends with its end, as the log quotes them.
inline bool logs_format(const std::string& line, const char* format) {
  std::string start = logged(before_value(format));
  start.pop_back();  // the closing quote
  const std::string end = logged(after_value(format)).substr(1);
  return line.find(start) != std::string::npos && line.size() >= end.size() &&
         line.compare(line.size() - end.size(), end.size(), end) == 0;
}

// `text` without its final line end: what a screen shows of it.
inline std::string without_line_end(const char* text) {
  std::string out = text;
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

}  // namespace testing_support
