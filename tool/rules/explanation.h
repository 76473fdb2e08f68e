#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugin/condition.h"

// Why a rule's test holds or fails for an image: one line for each side of
// the test, giving the bound the image ratio was compared with after the
// tolerance. The outcome agrees with Condition::Matches.
//
// Ratios are shown to kRatioDigits significant digits, as people read them;
// where the image's ratio and a bound read the same so but differ, the bound
// takes as many more as it needs to read differently, and the line shows the
// image's ratio to as many, so that a rule missed by a hair still shows why.
struct TestExplanation {
    std::vector<std::string> lines;
    bool holds = false;
};

constexpr int kRatioDigits = 6;

TestExplanation ExplainTest(const Condition& rule, std::int32_t width, std::int32_t height);
