// alias.cpp: 8.3 alias rules and the 11-byte comparison form.
#include "platform/dos/alias.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/host/quiet_thread.h"

namespace w16::dosfs {
namespace {

struct NameChars {
  bool is[256] = {};
  constexpr NameChars() {
    for (int c = 'A'; c <= 'Z'; ++c) is[c] = is[c + 'a' - 'A'] = true;
    for (int c = '0'; c <= '9'; ++c) is[c] = true;
    for (const char* c = "!#$%&'()-@^_`{}~"; *c != 0; ++c) {
      is[static_cast<unsigned char>(*c)] = true;
    }
  }
};
constexpr NameChars kNameChars;

bool is_name_char(unsigned char c) { return kNameChars.is[c]; }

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
  bool contains(std::string_view key) const {
    if (count_ == 0) return false;
    Slot k{};
    std::memcpy(k.bytes, key.data(), key.size());
    return place(k)->bytes[0] != 0;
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
    return const_cast<Slot*>(std::as_const(*this).place(k));
  }
  const Slot* place(const Slot& k) const {
    const std::size_t size = slots_.size();
    std::size_t i =
        std::size_t((static_cast<unsigned __int128>(hash(k)) * size) >> 64);
    for (;; i = i + 1 == size ? 0 : i + 1) {
      const Slot& slot = slots_[i];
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

// Where make_aliases finds each entry's name and puts its alias.
class Targets {
 public:
  explicit Targets(const AliasTargets& t)
      : names_(t.names),
        name_at_(reinterpret_cast<const char*>(t.name_at)),
        field_(t.field),
        stride_(t.stride) {}
  const char* name(std::size_t i) const {
    std::uint32_t at;
    std::memcpy(&at, name_at_ + i * stride_, sizeof at);
    return names_ + at;
  }
  char* field(std::size_t i) const { return field_ + i * stride_; }

 private:
  const char* names_;
  const char* name_at_;
  char* field_;
  std::size_t stride_;
};

// The hash of an alias in 11-byte form.
std::uint64_t field_hash(const char* field) {
  std::uint64_t a;
  std::uint32_t c = 0;
  std::memcpy(&a, field, 8);
  std::memcpy(&c, field + 8, 3);
  std::uint64_t h = a * 0x9E3779B97F4A7C15ull ^ c * 0xC2B2AE3D27D4EB4Full;
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 32;
  return h;
}

// The aliases taken in one directory, as the indexes of the entries that
// hold them (each entry keeps its own alias, in 11-byte form): 8 bytes a
// name at most, whatever the names. A slot keeps part of its alias's hash,
// so that a probe looks at a held alias only when that part matches.
class TakenTable {
 public:
  TakenTable(std::size_t count, const Targets& targets) : targets_(targets) {
    // At most `count` aliases are taken: at most two thirds full.
    slots_.assign(std::max<std::size_t>(16, count + count / 2), Slot{});
  }
  // The first slot that an alias with hash `h` probes, to prefetch.
  const void* first_slot(std::uint64_t h) const { return &slots_[start(h)]; }
  // Takes the alias `field` (hash `h`) for entry `index`, copying it into
  // the entry's field, unless an entry holds it already; whether it was
  // free.
  bool add(const char* field, std::uint64_t h, std::size_t index) {
    const std::size_t size = slots_.size();
    const auto tag = std::uint32_t(h);
    for (std::size_t i = start(h);; i = i + 1 == size ? 0 : i + 1) {
      Slot& slot = slots_[i];
      if (slot.index == 0) {
        char* mine = targets_.field(index);
        if (mine != field) std::memcpy(mine, field, 11);
        slot.index = std::uint32_t(index + 1);
        slot.tag = tag;
        return true;
      }
      if (slot.tag == tag &&
          std::memcmp(targets_.field(slot.index - 1), field, 11) == 0) {
        return false;
      }
    }
  }

 private:
  struct Slot {
    std::uint32_t index = 0;  // the holder's index + 1; 0: free
    std::uint32_t tag = 0;
  };
  std::size_t start(std::uint64_t h) const {
    return std::size_t((static_cast<unsigned __int128>(h) * slots_.size()) >>
                       64);
  }
  std::vector<Slot> slots_;
  const Targets& targets_;
};

// The upper-cased 11-byte form of `name` into `out` when it is a short name
// (is_short_name), which is then its own alias; false otherwise.
bool own_field(const char* name, char out[11]) {
  std::memset(out, ' ', 11);
  std::size_t i = 0;
  for (; name[i] != 0 && name[i] != '.'; ++i) {
    if (i == 8 || !is_name_char(static_cast<unsigned char>(name[i]))) {
      return false;
    }
    out[i] = upper(name[i]);
  }
  if (i == 0) return false;
  if (name[i] == 0) return true;
  const char* ext = name + i + 1;
  std::size_t j = 0;
  for (; ext[j] != 0; ++j) {
    if (j == 3 || !is_name_char(static_cast<unsigned char>(ext[j]))) {
      return false;
    }
    out[8 + j] = upper(ext[j]);
  }
  return j > 0;
}

// Names whose own alias is worked out in one part, on any thread.
constexpr std::size_t kAliasPart = 4096;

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
  struct Slot {
    std::uint32_t name_at;
    char field[12];
  };
  std::string block;
  std::vector<Slot> slots(sorted_names.size());
  for (std::size_t i = 0; i < sorted_names.size(); ++i) {
    slots[i].name_at = std::uint32_t(block.size());
    block.append(sorted_names[i]);
    block.push_back('\0');
  }
  if (!slots.empty()) {
    make_aliases(AliasTargets{slots.size(), block.data(), &slots[0].name_at,
                              slots[0].field, sizeof(Slot)});
  }
  std::vector<std::string> aliases(sorted_names.size());
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (slots[i].field[0] == 0) continue;
    char alias[13];
    from_field_form(slots[i].field, alias);
    aliases[i] = alias;
  }
  return aliases;
}

namespace {

// A name that needs a numbered alias waits with its basis in its field:
// 0, the base (6 bytes, 0 after its end), the extension (3 bytes, the
// same) and 0. An alias in 11-byte form never begins with 0.
void put_basis(const Basis& b, char field[11]) {
  std::memset(field, 0, 11);
  std::memcpy(field + 1, b.base, b.base_len);
  std::memcpy(field + 7, b.ext, b.ext_len);
}
Basis basis_of(const char field[11]) {
  Basis b;
  while (b.base_len < 6 && field[1 + b.base_len] != 0) {
    b.base[b.base_len] = field[1 + b.base_len];
    ++b.base_len;
  }
  while (b.ext_len < 3 && field[7 + b.ext_len] != 0) {
    b.ext[b.ext_len] = field[7 + b.ext_len];
    ++b.ext_len;
  }
  return b;
}

// The 11-byte form of BASE~N.EXT, N of `digits` digits, the base cut so
// that BASE~N fits 8 characters (numbered_alias's alias in field form).
void numbered_field(const Basis& b, unsigned n, std::size_t digits,
                    char out[11]) {
  std::memset(out, ' ', 11);
  const std::size_t keep = std::min<std::size_t>(b.base_len, 7 - digits);
  std::memcpy(out, b.base, keep);
  out[keep] = '~';
  for (std::size_t d = keep + digits; d > keep; --d, n /= 10) {
    out[d] = char('0' + n % 10);
  }
  std::memcpy(out + 8, b.ext, b.ext_len);
}

// Puts each short name's own alias into its field, on any thread, and
// every other name's basis into its field. Returns the number of own
// aliases.
std::size_t put_own_aliases_and_bases(const Targets& t, std::size_t count) {
  std::atomic<std::size_t> own_count{0};
  constexpr unsigned kAliasThreads = 8;
  run_parts((count + kAliasPart - 1) / kAliasPart, kAliasThreads,
            [&](std::size_t part) {
              const std::size_t end = std::min(count, (part + 1) * kAliasPart);
              std::size_t own = 0;
              for (std::size_t i = part * kAliasPart; i < end; ++i) {
                char* field = t.field(i);
                if (own_field(t.name(i), field)) {
                  ++own;
                } else {
                  put_basis(numbered_basis(t.name(i)), field);
                }
              }
              own_count += own;
            });
  return own_count;
}

// Short names take their own alias where no earlier entry has it; the
// others wait for a numbered one with their basis. The slot each alias
// probes first is fetched a few names ahead. Returns the own aliases with a
// '~': they are the only ones a numbered alias can meet.
KeyTable take_own_aliases(const Targets& t, std::size_t count,
                          std::size_t own_count) {
  TakenTable taken(own_count, t);
  KeyTable own_tilde(16);
  constexpr std::size_t kAhead = 8;
  std::uint64_t hashes[kAhead];
  auto look_ahead = [&](std::size_t i) {
    if (i >= count) return;
    const char* field = t.field(i);
    if (field[0] == 0) return;
    hashes[i % kAhead] = field_hash(field);
    __builtin_prefetch(taken.first_slot(hashes[i % kAhead]), 1);
  };
  for (std::size_t i = 0; i < kAhead; ++i) look_ahead(i);
  for (std::size_t i = 0; i < count; ++i) {
    char* field = t.field(i);
    if (field[0] != 0) {
      if (!taken.add(field, hashes[i % kAhead], i)) {
        put_basis(numbered_basis(t.name(i)), field);
      } else if (std::memchr(field, '~', 8) != nullptr) {
        own_tilde.insert(std::string_view(field, 11));
      }
    }
    look_ahead(i + kAhead);
  }
  return own_tilde;
}

// Gives every name that holds its basis the first free numbered alias, or
// none (its field starts with 0) when all of them are taken.
void number_the_rest(const Targets& t, std::size_t count,
                     const KeyTable& own_tilde) {
  // The candidates BASE~N.EXT of one number of digits form a family, set by
  // the base as cut for them, the extension and the number of digits: every
  // name whose candidates of that length fall in the family has the same
  // ones. A candidate is split at its last '~', so no two families share
  // one, and a family's numbers are given in ascending order from where its
  // last search stopped (a taken alias never becomes free): a candidate is
  // passed over at most once however many bases share it (FILE00~1 and
  // FILE01~1 differ, but FILE0~10 is the first candidate of both), and it
  // can be taken already only by an own alias with a '~'. Linear time.
  KeyTable next_n(16);
  // The last basis and the number of digits of its alias: the families of
  // fewer digits were full then and stay full.
  char last_basis[11] = {1};
  std::size_t last_digits = 1;
  for (std::size_t i = 0; i < count; ++i) {
    char* field = t.field(i);
    if (field[0] != 0) continue;
    const bool same = std::memcmp(field, last_basis, 11) == 0;
    std::memcpy(last_basis, field, 11);
    const Basis b = basis_of(field);
    std::size_t digits = same ? last_digits : 1;
    unsigned first = 1;  // the smallest number of this many digits
    for (std::size_t d = 1; d < digits; ++d) first *= 10;
    bool found = false;
    for (; digits <= 7 && !found; ++digits, first *= 10) {
      char key[12];
      const std::size_t keep = std::min<std::size_t>(b.base_len, 7 - digits);
      std::memcpy(key, b.base, keep);
      key[keep] = '.';
      std::memcpy(key + keep + 1, b.ext, b.ext_len);
      key[keep + 1 + b.ext_len] = char('0' + digits);
      bool added;
      unsigned* n = next_n.find_or_add(
          std::string_view(key, keep + 2 + b.ext_len), &added);
      if (added) *n = first;
      for (; *n < first * 10; ++*n) {
        char candidate[11];
        numbered_field(b, *n, digits, candidate);
        if (!own_tilde.contains(std::string_view(candidate, 11))) {
          std::memcpy(field, candidate, 11);
          ++*n;
          found = true;
          last_digits = digits;
          break;
        }
      }
    }
    if (!found) {
      field[0] = 0;  // no alias: the basis stays, and so does the 0
      last_digits = 8;
    }
  }
}

}  // namespace

void make_aliases(const AliasTargets& targets) {
  const std::size_t count = targets.count;
  const Targets t(targets);
  const std::size_t own_count = put_own_aliases_and_bases(t, count);
  const KeyTable own_tilde = take_own_aliases(t, count, own_count);
  number_the_rest(t, count, own_tilde);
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

void from_field_form(const char field[11], char out[13]) {
  std::size_t n = 0;
  for (int i = 0; i < 8 && field[i] != ' '; ++i) out[n++] = field[i];
  if (field[8] != ' ') {
    out[n++] = '.';
    for (int i = 8; i < 11 && field[i] != ' '; ++i) out[n++] = field[i];
  }
  out[n] = 0;
}

bool field_form_matches(const char pattern[11], const char name[11]) {
  for (int i = 0; i < 11; ++i) {
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  }
  return true;
}

}  // namespace w16::dosfs
