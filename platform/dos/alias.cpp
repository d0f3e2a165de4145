// alias.cpp: 8.3 alias rules and the 11-byte comparison form.
#include "platform/dos/alias.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>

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

// What decides a numbered alias: the first six characters of its base (no
// cut leaves more) and its extension, both already made of name characters.
struct Basis {
  char base[6];
  std::size_t base_len = 0;
  char ext[3];
  std::size_t ext_len = 0;
};

char name_char(char c) {
  c = upper(c);
  return is_name_char(static_cast<unsigned char>(c)) ? c : '_';
}

// Spaces dropped, leading dots dropped, split at the last remaining dot,
// every other byte outside the set made '_', upper case, an empty base '_'.
Basis numbered_basis(std::string_view name) {
  std::size_t start = 0;
  while (start < name.size() && (name[start] == ' ' || name[start] == '.')) {
    ++start;
  }
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot < start) dot = name.size();
  Basis b;
  for (std::size_t i = start; i < dot && b.base_len < 6; ++i) {
    if (name[i] != ' ') b.base[b.base_len++] = name_char(name[i]);
  }
  for (std::size_t i = dot + 1; i < name.size() && b.ext_len < 3; ++i) {
    if (name[i] != ' ') b.ext[b.ext_len++] = name_char(name[i]);
  }
  if (b.base_len == 0) b.base[b.base_len++] = '_';
  return b;
}

// BASE~N.EXT with the base cut so that BASE~N fits 8 characters, into
// `out`; its length, or 0 when N is too long to leave room.
std::size_t numbered_alias(const Basis& b, unsigned n, char out[13]) {
  char digits[12];
  std::size_t d = 0;
  do {
    digits[d++] = char('0' + n % 10);
    n /= 10;
  } while (n > 0);
  if (d + 1 > 8) return 0;
  std::size_t keep = std::min<std::size_t>(b.base_len, 8 - d - 1);
  std::size_t len = 0;
  for (std::size_t i = 0; i < keep; ++i) out[len++] = b.base[i];
  out[len++] = '~';
  while (d > 0) out[len++] = digits[--d];
  if (b.ext_len > 0) {
    out[len++] = '.';
    for (std::size_t i = 0; i < b.ext_len; ++i) out[len++] = b.ext[i];
  }
  out[len] = 0;
  return len;
}

// An open-addressing table of keys of at most 12 bytes with a number each,
// so that a listing costs no allocation per name.
class KeyTable {
 public:
  explicit KeyTable(std::size_t expected) {
    // Made for `expected` keys at most two thirds full; grows past three
    // quarters. Any size will do: a hash is mapped onto it by multiplying.
    slots_.assign(std::max<std::size_t>(16, expected + expected / 2), Slot{});
  }
  // The number of `key` (at most 12 bytes); *added says whether the key is
  // new (its number is then 0).
  unsigned* find_or_add(std::string_view key, bool* added) {
    Slot k{};
    std::memcpy(k.bytes, key.data(), key.size());
    Slot* slot = place(k);
    *added = slot->bytes[0] == 0;
    if (*added) {
      *slot = k;
      if (++count_ * 4 > slots_.size() * 3) {
        grow();
        slot = place(k);
      }
    }
    return &slot->value;
  }
  // Adds `key`; false when it was there already.
  bool insert(std::string_view key) {
    bool added;
    find_or_add(key, &added);
    return added;
  }

 private:
  // 16 bytes; a key is never empty, so a slot whose first byte is 0 is free.
  struct Slot {
    char bytes[12];
    unsigned value;
  };
  static std::uint64_t hash(const Slot& k) {
    std::uint64_t a;
    std::uint32_t c;
    std::memcpy(&a, k.bytes, 8);
    std::memcpy(&c, k.bytes + 8, 4);
    std::uint64_t h = (a ^ (std::uint64_t(c) << 17)) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 31);
  }
  // The slot that holds `k`, or the free one where it would go.
  Slot* place(const Slot& k) {
    const std::size_t size = slots_.size();
    std::size_t i =
        std::size_t((static_cast<unsigned __int128>(hash(k)) * size) >> 64);
    for (;; i = i + 1 == size ? 0 : i + 1) {
      Slot& slot = slots_[i];
      if (slot.bytes[0] == 0 ||
          std::memcmp(slot.bytes, k.bytes, sizeof k.bytes) == 0) {
        return &slot;
      }
    }
  }
  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.size() * 2, Slot{});
    for (const Slot& k : old) {
      if (k.bytes[0] != 0) *place(k) = k;
    }
  }
  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};

// The aliases taken in one directory, as the indexes of the entries that
// hold them (the caller keeps each alias, in 11-byte form): 12 bytes a name
// at most, whatever the names. A slot keeps part of its alias's hash, so
// that a probe looks at a held alias only when that part matches.
class TakenTable {
 public:
  TakenTable(std::size_t count,
             const std::function<const char*(std::size_t)>& field_of)
      : field_of_(field_of) {
    // At most `count` aliases are taken: at most two thirds full.
    slots_.assign(std::max<std::size_t>(16, count + count / 2), Slot{});
  }
  // Takes `alias` for entry `index` (calling `give`, which makes the caller
  // hold it) unless an entry holds it already; whether it was free.
  template <typename Give>
  bool add(std::string_view alias, std::size_t index, Give give) {
    char field[11];
    to_field_form(alias, field);
    std::uint64_t a;
    std::uint32_t c = 0;
    std::memcpy(&a, field, 8);
    std::memcpy(&c, field + 8, 3);
    std::uint64_t h = a * 0x9E3779B97F4A7C15ull ^ c * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    const std::size_t size = slots_.size();
    const auto tag = std::uint32_t(h);
    std::size_t i =
        std::size_t((static_cast<unsigned __int128>(h) * size) >> 64);
    for (;; i = i + 1 == size ? 0 : i + 1) {
      Slot& slot = slots_[i];
      if (slot.index == 0) {
        give();
        slot.index = std::uint32_t(index + 1);
        slot.tag = tag;
        return true;
      }
      if (slot.tag == tag &&
          std::memcmp(field_of_(slot.index - 1), field, 11) == 0) {
        return false;
      }
    }
  }

 private:
  struct Slot {
    std::uint32_t index = 0;  // the holder's index + 1; 0: free
    std::uint32_t tag = 0;
  };
  std::vector<Slot> slots_;
  const std::function<const char*(std::size_t)>& field_of_;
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
  std::vector<std::array<char, 11>> fields(sorted_names.size());
  make_aliases(
      sorted_names.size(), [&](std::size_t i) { return sorted_names[i]; },
      [&](std::size_t i, std::string_view alias) {
        aliases[i] = alias;
        to_field_form(alias, fields[i].data());
      },
      [&](std::size_t i) { return fields[i].data(); });
  return aliases;
}

void make_aliases(
    std::size_t count,
    const std::function<std::string_view(std::size_t)>& sorted_name,
    const std::function<void(std::size_t, std::string_view)>& take,
    const std::function<const char*(std::size_t)>& taken_field) {
  TakenTable taken(count, taken_field);
  // Names that keep their own alias, so that the numbered ones are known
  // without a list of them.
  std::vector<bool> own(count, false);
  for (std::size_t i = 0; i < count; ++i) {
    std::string_view name = sorted_name(i);
    if (!is_short_name(name)) continue;
    char alias[12];
    for (std::size_t k = 0; k < name.size(); ++k) alias[k] = upper(name[k]);
    std::string_view mine(alias, name.size());
    if (taken.add(mine, i, [&] { take(i, mine); })) own[i] = true;
  }
  // The candidates BASE~N.EXT of one number of digits form a family, set by
  // the base as cut for them, the extension and the number of digits: every
  // name whose candidates of that length fall in the family has the same
  // ones, and a taken alias never becomes free. So each family's search
  // resumes where its last one stopped, and a candidate is passed over at
  // most once however many bases share it (FILE00~1 and FILE01~1 differ,
  // but FILE0~10 is the first candidate of both): linear time.
  KeyTable next_n(16);
  for (std::size_t i = 0; i < count; ++i) {
    if (own[i]) continue;
    Basis b = numbered_basis(sorted_name(i));
    unsigned first = 1;  // the smallest number of this many digits
    for (std::size_t digits = 1; digits <= 7; ++digits, first *= 10) {
      char key[12];
      std::size_t keep = std::min<std::size_t>(b.base_len, 7 - digits);
      std::memcpy(key, b.base, keep);
      key[keep] = '.';
      std::memcpy(key + keep + 1, b.ext, b.ext_len);
      key[keep + 1 + b.ext_len] = char('0' + digits);
      bool added;
      unsigned* n = next_n.find_or_add(
          std::string_view(key, keep + 2 + b.ext_len), &added);
      if (added) *n = first;
      bool found = false;
      for (; *n < first * 10; ++*n) {
        char alias[13];
        std::size_t len = numbered_alias(b, *n, alias);
        std::string_view candidate(alias, len);
        if (taken.add(candidate, i, [&] { take(i, candidate); })) {
          ++*n;
          found = true;
          break;
        }
      }
      if (found) break;
    }
  }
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
