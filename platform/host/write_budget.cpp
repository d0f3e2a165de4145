// write_budget.cpp: the write-failure hook.
#include "platform/host/write_budget.h"

namespace w16 {

namespace {
std::int64_t budget = -1;  // bytes left before writes fail; -1: never
}  // namespace

void fail_writes_after(std::int64_t bytes) { budget = bytes < 0 ? -1 : bytes; }

std::size_t take_write_budget(std::size_t wanted) {
  if (budget < 0) return wanted;
  std::size_t allowed =
      std::uint64_t(budget) < wanted ? std::size_t(budget) : wanted;
  budget -= std::int64_t(allowed);
  return allowed;
}

}  // namespace w16
