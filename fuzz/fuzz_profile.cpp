// Fuzzes the profile file format: arbitrary file bytes, a key to read and a
// key to write. Checks that reading never fails, that a stored value reads
// back, that a second identical write changes nothing, and that a write
// leaves every other line byte for byte (only the key's own line changes, or
// lines are only inserted) and every other key's value as it was.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/kernel/profile_text.h"

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
    s.remove_suffix(1);
  return s;
}

bool same_trimmed_name(std::string_view a, std::string_view b) {
  a = trim(a);
  b = trim(b);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto low = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    if (low(a[i]) != low(b[i])) return false;
  }
  return true;
}

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace w16::profile;
  FuzzedDataProvider in(data, size);
  const std::string section = in.ConsumeRandomLengthString(24);
  const std::string key = in.ConsumeRandomLengthString(24);
  const std::string value = in.ConsumeRandomLengthString(40);
  const std::string other_key = in.ConsumeRandomLengthString(24);
  const std::string text = in.ConsumeRemainingBytesAsString();

  const auto before = lookup(text, section, other_key);
  (void)section_entries(text, section);
  (void)line_end_of(text);
  if (!storable(section, key, value)) return 0;

  const std::string out = set_value(text, section, key, value);
  const auto read_back = lookup(out, section, key);
  check(read_back && *read_back == trim(value));
  check(set_value(out, section, key, value) == out);
  if (!same_trimmed_name(key, other_key)) {
    check(lookup(out, section, other_key) == before);
  }

  // Only one line's content may change, and then no line is added; else the
  // original bytes stay whole and lines are only inserted.
  std::size_t p = 0;
  while (p < text.size() && p < out.size() && text[p] == out[p]) ++p;
  std::size_t q = 0;
  while (q < text.size() - p && q < out.size() - p &&
         text[text.size() - 1 - q] == out[out.size() - 1 - q]) {
    ++q;
  }
  const std::string_view removed =
      std::string_view(text).substr(p, text.size() - p - q);
  check(removed.find('\n') == std::string_view::npos);
  if (!removed.empty()) {
    const std::string_view added =
        std::string_view(out).substr(p, out.size() - p - q);
    check(added.find('\n') == std::string_view::npos);
  }
  return 0;
}
