// Feeds directory listings of arbitrary host names (the input split at zero
// bytes; '/' cannot occur in a host name and becomes part of no name) to the
// 8.3 alias generator. Checks: one alias per name; every alias a valid,
// upper-case 8.3 name whose 11-byte form exists; no two alike; a short name
// keeps its upper-cased self unless an earlier name in byte order has it;
// every other name gets a numbered alias.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/alias.h"

using w16::dosfs::is_short_name;

namespace {

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::set<std::string> unique;
  std::string name;
  for (std::size_t i = 0; i <= size; ++i) {
    if (i == size || data[i] == 0 || data[i] == '/') {
      if (!name.empty() && name != "." && name != "..") unique.insert(name);
      name.clear();
    } else {
      name.push_back(char(data[i]));
    }
  }
  std::vector<std::string_view> names(unique.begin(), unique.end());
  std::vector<std::string> aliases = w16::dosfs::make_aliases(names);
  if (aliases.size() != names.size()) std::abort();
  std::set<std::string> seen, short_taken;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& a = aliases[i];
    if (!is_short_name(a) || upper(a) != a) std::abort();
    char field[11];
    if (!w16::dosfs::to_field_form(a, field)) std::abort();
    if (!seen.insert(a).second) std::abort();
    if (is_short_name(names[i]) && short_taken.insert(upper(names[i])).second) {
      if (a != upper(names[i])) std::abort();
    } else if (a.find('~') == std::string::npos) {
      std::abort();
    }
  }
  return 0;
}
