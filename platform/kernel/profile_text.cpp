// profile_text.cpp: parsing and editing of profile files in memory.
#include "platform/kernel/profile_text.h"

#include <cstddef>
#include <optional>

namespace w16::profile {
namespace {

enum class Kind { kBlank, kComment, kSection, kKey, kOther };

// One line of the file. [begin, content_end) is the line without its end;
// [content_end, end) is "\n", "\r\n" or nothing (the last line).
struct Line {
  std::size_t begin = 0, content_end = 0, end = 0;
  Kind kind = Kind::kOther;
  std::string_view name;  // section name or key, trimmed
  std::size_t value_begin = 0, value_end = 0;
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s, bool with_cr) {
  auto drop = [with_cr](char c) {
    return is_blank(c) || (with_cr && c == '\r');
  };
  while (!s.empty() && drop(s.front())) s.remove_prefix(1);
  while (!s.empty() && drop(s.back())) s.remove_suffix(1);
  return s;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

void classify(std::string_view text, Line& line, bool first) {
  std::size_t p = line.begin;
  if (first && text.substr(p, 3) == "\xEF\xBB\xBF") p += 3;
  while (p < line.content_end && is_blank(text[p])) ++p;
  std::string_view rest = text.substr(p, line.content_end - p);
  if (rest.empty()) {
    line.kind = Kind::kBlank;
  } else if (rest.front() == ';') {
    line.kind = Kind::kComment;
  } else if (rest.front() == '[') {
    line.kind = Kind::kSection;
    std::string_view name = rest.substr(1);
    std::size_t close = name.find(']');
    line.name = trim(name.substr(0, close), true);
  } else if (std::size_t eq = rest.find('='); eq != std::string_view::npos) {
    line.kind = Kind::kKey;
    line.name = trim(rest.substr(0, eq), false);
    std::size_t v = p + eq + 1;
    std::size_t e = line.content_end;
    while (v < e && is_blank(text[v])) ++v;
    while (e > v && (is_blank(text[e - 1]) || text[e - 1] == '\r')) --e;
    line.value_begin = v;
    line.value_end = e;
  } else {
    line.kind = Kind::kOther;
  }
}

// Calls visit(line) for each line of the file in turn, until it returns
// false. One line is looked at a time: the cost of a file is its bytes,
// never a record per line (a file of millions of blank lines costs no
// more memory than its text).
template <typename Visit>
void for_each_line(std::string_view text, Visit visit) {
  std::size_t p = 0;
  bool first = true;
  while (p < text.size()) {
    Line line;
    line.begin = p;
    std::size_t nl = text.find('\n', p);
    if (nl == std::string_view::npos) {
      line.content_end = line.end = text.size();
    } else {
      line.end = nl + 1;
      line.content_end = nl > p && text[nl - 1] == '\r' ? nl - 1 : nl;
    }
    classify(text, line, first);
    first = false;
    if (!visit(line)) return;
    p = line.end;
  }
}

// Calls visit(line) for every key line of the sections named `section`.
template <typename Visit>
void for_each_key(std::string_view text, std::string_view section,
                  Visit visit) {
  section = trim(section, false);
  bool inside = false;
  for_each_line(text, [&](const Line& line) {
    if (line.kind == Kind::kSection) {
      inside = same_name(line.name, section);
    } else if (inside && line.kind == Kind::kKey) {
      return visit(line);
    }
    return true;
  });
}

}  // namespace

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::optional<std::string> lookup(std::string_view text,
                                  std::string_view section,
                                  std::string_view key) {
  key = trim(key, false);
  std::optional<std::string> found;
  for_each_key(text, section, [&](const Line& line) {
    if (!same_name(line.name, key)) return true;
    found.emplace(
        text.substr(line.value_begin, line.value_end - line.value_begin));
    return false;
  });
  return found;
}

std::vector<std::pair<std::string, std::string>> section_entries(
    std::string_view text, std::string_view section) {
  std::vector<std::pair<std::string, std::string>> entries;
  for_each_key(text, section, [&](const Line& line) {
    entries.emplace_back(
        std::string(line.name),
        std::string(
            text.substr(line.value_begin, line.value_end - line.value_begin)));
    return true;
  });
  return entries;
}

bool storable(std::string_view section, std::string_view key,
              std::string_view value) {
  auto has_line_break = [](std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
  };
  if (has_line_break(section) || has_line_break(key) || has_line_break(value)) {
    return false;
  }
  section = trim(section, false);
  key = trim(key, false);
  if (section.empty() || section.find(']') != std::string_view::npos) {
    return false;
  }
  return !key.empty() && key.find('=') == std::string_view::npos &&
         key.front() != '[' && key.front() != ';';
}

std::string_view line_end_of(std::string_view text) {
  std::size_t nl = text.find('\n');
  if (nl == std::string_view::npos || (nl > 0 && text[nl - 1] == '\r')) {
    return "\r\n";
  }
  return "\n";
}

std::string set_value(std::string_view text, std::string_view section,
                      std::string_view key, std::string_view value) {
  section = trim(section, false);
  key = trim(key, false);
  value = trim(value, false);
  const std::string_view eol = line_end_of(text);
  std::string out;
  out.reserve(text.size() + section.size() + key.size() + value.size() + 8);

  // One pass finds the key's own line, wherever it first appears in a
  // section of that name; the line after which a new key would go (the
  // last key line of the first section of that name, or its header); and
  // the file's last line.
  std::optional<Line> existing, anchor, last;
  bool inside = false, first_section_done = false;
  for_each_line(text, [&](const Line& line) {
    last = line;
    if (line.kind == Kind::kSection) {
      if (inside) first_section_done = anchor.has_value();
      inside = same_name(line.name, section);
      if (inside && !first_section_done && !anchor) anchor = line;
    } else if (inside && line.kind == Kind::kKey) {
      if (!first_section_done) anchor = line;
      if (!existing && same_name(line.name, key)) existing = line;
    }
    return true;
  });
  if (existing) {
    out.append(text.substr(0, existing->value_begin));
    out.append(value);
    out.append(text.substr(existing->value_end));
    return out;
  }
  if (anchor) {
    out.append(text.substr(0, anchor->end));
    if (anchor->end == anchor->content_end) out.append(eol);
    out.append(key).append("=").append(value).append(eol);
    out.append(text.substr(anchor->end));
    return out;
  }

  out.append(text);
  if (last) {
    if (last->end == last->content_end) out.append(eol);
    if (last->kind != Kind::kBlank) out.append(eol);
  }
  out.append("[").append(section).append("]").append(eol);
  out.append(key).append("=").append(value).append(eol);
  return out;
}

}  // namespace w16::profile
