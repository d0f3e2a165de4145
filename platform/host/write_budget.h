// write_budget.h: the write-failure hook that every file the program writes
// goes through (the catalog's stream, profile files), so tests can make
// writes fail after a given number of bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace w16 {

// Makes writes of every file the program writes fail once `bytes` more bytes
// have been written (-1: never). main.cpp sets it from W16_FAIL_WRITES_AFTER.
void fail_writes_after(std::int64_t bytes);

// How many of `wanted` bytes may still be written before the injected
// failure (all of them when none is set); counts them as written.
std::size_t take_write_budget(std::size_t wanted);

}  // namespace w16
