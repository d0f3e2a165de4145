// alias.cpp: 8.3 alias rules and the 11-byte comparison form.
#include "platform/dos/alias.h"

#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace w16::dosfs {
namespace {

bool is_name_char(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
      (c >= '0' && c <= '9')) {
    return true;
  }
  return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != 0;
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

std::string upper_all(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upper(c);
  return out;
}

// Base and extension of a numbered alias before N is chosen.
struct Basis {
  std::string base;
  std::string ext;  // empty: none
};

Basis numbered_basis(std::string_view name) {
  std::string s;
  s.reserve(name.size());
  for (char c : name) {
    if (c != ' ') s.push_back(upper(c));
  }
  std::size_t lead = 0;
  while (lead < s.size() && s[lead] == '.') ++lead;
  s.erase(0, lead);
  Basis b;
  std::size_t dot = s.rfind('.');
  if (dot == std::string::npos) {
    b.base = s;
  } else {
    b.base = s.substr(0, dot);
    b.ext = s.substr(dot + 1);
  }
  for (char& c : b.base) {
    if (!is_name_char(static_cast<unsigned char>(c))) c = '_';
  }
  for (char& c : b.ext) {
    if (!is_name_char(static_cast<unsigned char>(c))) c = '_';
  }
  if (b.ext.size() > 3) b.ext.resize(3);
  if (b.base.empty()) b.base = "_";
  return b;
}

// BASE~N.EXT with the base cut so that BASE~N fits 8 characters; "" when N
// is too long to leave room.
std::string numbered_alias(const Basis& b, unsigned n) {
  std::string tail = "~" + std::to_string(n);
  if (tail.size() > 8) return "";
  std::string alias = b.base.substr(0, 8 - tail.size()) + tail;
  if (!b.ext.empty()) alias += "." + b.ext;
  return alias;
}

// The aliases taken in one directory: an open-addressing table of fixed
// 12-byte keys, so that a listing costs no allocation per name.
class TakenSet {
 public:
  explicit TakenSet(std::size_t expected) {
    std::size_t size = 16;
    while (size < expected * 2) size *= 2;
    slots_.assign(size, Key{});
  }
  // Adds `alias` (at most 12 bytes); false when it was there already.
  bool insert(std::string_view alias) {
    Key k{};
    std::memcpy(k.bytes, alias.data(), alias.size());
    k.used = 1;
    std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash(k) & mask;; i = (i + 1) & mask) {
      Key& slot = slots_[i];
      if (!slot.used) {
        slot = k;
        if (++count_ * 2 > slots_.size()) grow();
        return true;
      }
      if (std::memcmp(slot.bytes, k.bytes, sizeof k.bytes) == 0) return false;
    }
  }

 private:
  struct Key {
    char bytes[12];
    std::uint8_t used;
  };
  static std::size_t hash(const Key& k) {
    std::uint64_t h = 1469598103934665603ull;
    for (char c : k.bytes) h = (h ^ std::uint8_t(c)) * 1099511628211ull;
    return std::size_t(h ^ (h >> 29));
  }
  void grow() {
    std::vector<Key> old = std::move(slots_);
    slots_.assign(old.size() * 2, Key{});
    count_ = 0;
    std::size_t mask = slots_.size() - 1;
    for (const Key& k : old) {
      if (!k.used) continue;
      std::size_t i = hash(k) & mask;
      while (slots_[i].used) i = (i + 1) & mask;
      slots_[i] = k;
      ++count_;
    }
  }
  std::vector<Key> slots_;
  std::size_t count_ = 0;
};

}  // namespace

bool is_short_name(std::string_view name) {
  std::size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  if (base.empty() || base.size() > 8) return false;
  for (char c : base) {
    if (!is_name_char(static_cast<unsigned char>(c))) return false;
  }
  if (dot == std::string_view::npos) return true;
  std::string_view ext = name.substr(dot + 1);
  if (ext.empty() || ext.size() > 3) return false;
  for (char c : ext) {
    if (!is_name_char(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

std::vector<std::string> make_aliases(
    const std::vector<std::string_view>& sorted_names) {
  std::vector<std::string> aliases(sorted_names.size());
  TakenSet taken(sorted_names.size());
  std::vector<std::size_t> numbered;
  for (std::size_t i = 0; i < sorted_names.size(); ++i) {
    if (is_short_name(sorted_names[i])) {
      std::string alias = upper_all(sorted_names[i]);
      if (taken.insert(alias)) {
        aliases[i] = std::move(alias);
        continue;
      }
    }
    numbered.push_back(i);
  }
  // Every candidate of a basis depends only on its first six base characters
  // and its extension, and a taken alias never becomes free, so the search
  // for N resumes where the last one of the same key stopped: many names of
  // one basis cost linear time, not quadratic.
  std::unordered_map<std::string, unsigned> next_n;
  for (std::size_t i : numbered) {
    Basis b = numbered_basis(sorted_names[i]);
    std::string key = b.base.substr(0, 6) + "." + b.ext;
    unsigned& n = next_n.try_emplace(key, 1).first->second;
    for (;; ++n) {
      std::string alias = numbered_alias(b, n);
      if (alias.empty()) break;
      if (taken.insert(alias)) {
        aliases[i] = std::move(alias);
        ++n;
        break;
      }
    }
  }
  return aliases;
}

bool to_field_form(std::string_view name, char out[11]) {
  std::memset(out, ' ', 11);
  if (name == "." || name == "..") {
    std::memcpy(out, name.data(), name.size());
    return true;
  }
  std::size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext =
      dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (ext.find('.') != std::string_view::npos) return false;
  auto fill = [](std::string_view part, char* field, std::size_t width) {
    std::size_t at = 0;
    for (char c : part) {
      if (c == '\\' || c == '/' || c == ':' || c == ' ' || c == '\0') {
        return false;
      }
      if (c == '*') {
        while (at < width) field[at++] = '?';
        return true;  // what follows a '*' in its field is ignored
      }
      if (at == width) return false;
      field[at++] = upper(c);
    }
    return true;
  };
  if (base.empty()) return false;
  return fill(base, out, 8) && fill(ext, out + 8, 3);
}

bool field_form_matches(const char pattern[11], const char name[11]) {
  for (int i = 0; i < 11; ++i) {
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  }
  return true;
}

}  // namespace w16::dosfs
