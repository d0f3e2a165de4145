// printable.h: outside input (an argument, a script line, a file name) as
// a message may quote it, so that no message carries control sequences to
// a terminal or a mail, and none grows with its input.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace w16 {

// About this many bytes of the input are quoted.
constexpr std::size_t kQuotedInput = 200;

// `text` made printable: control bytes (below 0x20 and DEL), the C1
// controls (U+0080 to U+009F) and bytes that are not UTF-8 are written as
// \n, \r, \t or \xHH (a backslash itself stays as it is, so DOS paths read
// as they are); valid UTF-8 text stays. Text longer than `limit` bytes is
// cut at a character's boundary and "..." marks the cut: at the end, or in
// the middle when `keep_end` (a path keeps its last components).
std::string printable(std::string_view text, std::size_t limit = kQuotedInput,
                      bool keep_end = false);

}  // namespace w16
