// write_budget.cpp: the write-failure hook, set by a call or by
// W16_FAIL_WRITES_AFTER.
#include "platform/host/write_budget.h"

#include <cstdlib>

namespace w16 {

namespace {
std::int64_t budget = -1;  // bytes left before writes fail; -1: never
bool budget_known = false;

void learn_budget() {
  if (budget_known) return;
  budget_known = true;
  if (const char* v = std::getenv("W16_FAIL_WRITES_AFTER")) {
    char* end = nullptr;
    long long n = std::strtoll(v, &end, 10);
    if (end != v && *end == 0 && n >= 0) budget = n;
  }
}
}  // namespace

void fail_writes_after(std::int64_t bytes) {
  budget_known = true;
  budget = bytes < 0 ? -1 : bytes;
}

std::size_t take_write_budget(std::size_t wanted) {
  learn_budget();
  if (budget < 0) return wanted;
  std::size_t allowed =
      std::uint64_t(budget) < wanted ? std::size_t(budget) : wanted;
  budget -= std::int64_t(allowed);
  return allowed;
}

void forget_write_budget() {
  budget_known = false;
  budget = -1;
}

}  // namespace w16
