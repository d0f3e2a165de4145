// stream.h: the platform's side of the text stream: the write budget that
// makes writes fail on purpose in tests.
#pragma once

#include <cstddef>
#include <cstdint>

namespace w16::dosfs {

// How many of `wanted` bytes may still be written before the injected
// failure (all of them when none is set); counts them as written.
std::size_t take_write_budget(std::size_t wanted);

// Forgets the hook's setting, so that W16_FAIL_WRITES_AFTER is read again
// at the next write (for tests of the variable).
void forget_write_budget();

}  // namespace w16::dosfs
