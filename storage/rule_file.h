#pragma once

#include <cstdint>

// The largest rule count a rule-set file may give: far beyond any rule set
// kept by hand, and small enough that any file loads in a moment. A larger
// "num" fails the load at once.
constexpr std::uint32_t kMaxRuleCount = 100000;
