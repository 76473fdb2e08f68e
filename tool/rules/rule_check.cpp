#include "rule_check.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "plugin/ratio_bounds.h"
#include "rule_texts.h"
#include "tool/text/number_text.h"

namespace {

// Ratios of images with positive sizes lie between these two, both included.
const double kSmallestRatio = 1.0 / std::numeric_limits<std::int32_t>::max();
const double kLargestRatio = std::numeric_limits<std::int32_t>::max();

std::string Terms(const RatioSide& bound) {
    return std::to_string(bound.width) + ":" + std::to_string(bound.height);
}

std::string Comparison(const RatioSide& bound, bool lower) {
    return std::string(lower ? (bound.strict ? "> " : ">= ") : (bound.strict ? "< " : "<= ")) +
           NumberText(bound.value);
}

// Whether some image ratio passes both bounds (NaN already excluded).
bool SomeRatioPasses(const RuleSides& bounds) {
    double low = kSmallestRatio, high = kLargestRatio;
    bool lowOpen = false, highOpen = false;
    if (bounds.lower.present && bounds.lower.value >= low) {
        low = bounds.lower.value;
        lowOpen = bounds.lower.strict;
    }
    if (bounds.upper.present && bounds.upper.value <= high) {
        high = bounds.upper.value;
        highOpen = bounds.upper.strict;
    }
    return low < high || (low == high && !lowOpen && !highOpen);
}

// Whether every image ratio passes both bounds: the smallest the lower one
// and the largest the upper one (NaN already excluded).
bool EveryRatioPasses(const RuleSides& bounds) {
    return bounds.LowerHolds(kSmallestRatio) && bounds.UpperHolds(kLargestRatio);
}

// The comparisons that the bounds ask of the image ratio.
std::string Needs(const RuleSides& bounds) {
    std::string needs;
    if (bounds.lower.present) needs = Comparison(bounds.lower, true);
    if (bounds.upper.present) needs += (needs.empty() ? "" : " and ") + Comparison(bounds.upper, false);
    return needs;
}

// Why the rule never matches, or nothing.
std::string NeverMatchesReason(const Condition& rule, const RuleSides& bounds) {
    if (bounds.neverHolds)
        return "operator code " + std::to_string(rule._cmbA) + " is not one of 0 to 4";
    const RatioSide* sides[] = {&bounds.lower, &bounds.upper};
    for (const RatioSide* side : sides)
        if (side->present && std::isnan(side->term)) return "the ratio " + Terms(*side) + " is not a number";
    const bool anyBound = bounds.lower.present || bounds.upper.present;
    if (anyBound && std::isnan(rule._hint)) return "the tolerance is not a number";
    if (bounds.lower.present && std::isnan(bounds.lower.value))
        return "the ratio " + Terms(bounds.lower) + " minus the tolerance is not a number";
    if (bounds.upper.present && std::isnan(bounds.upper.value))
        return "the ratio " + Terms(bounds.upper) + " plus the tolerance is not a number";
    if (SomeRatioPasses(bounds)) return std::string();
    return "no image ratio is " + Needs(bounds);
}

}  // namespace

std::vector<std::string> CheckRule(const Condition& rule) {
    std::vector<std::string> findings;
    const RuleSides bounds = RuleSides::Of(rule);
    const std::string never = NeverMatchesReason(rule, bounds);
    if (!never.empty())
        findings.push_back("never matches: " + never);
    else if (EveryRatioPasses(bounds))
        findings.push_back(std::string("always matches: ") +
                           (bounds.lower.present || bounds.upper.present ? "every image ratio is " + Needs(bounds)
                                                                          : "the range has no bound"));
    if (rule._type != 0 && rule._type != 1)
        findings.push_back("type code " + std::to_string(rule._type) + " is taken as a range (type B)");
    if (!bounds.typeA) {
        if (!bounds.lower.present)
            findings.push_back("lower operator code " + std::to_string(bounds.lowerCode) +
                               " is ignored: the range has no lower bound");
        if (!bounds.upper.present)
            findings.push_back("upper operator code " + std::to_string(bounds.upperCode) +
                               " is ignored: the range has no upper bound");
    }
    if (rule._attName.IsEmpty())
        findings.push_back("empty attribute name");
    else if (OnlyBlanks(rule._attName.str()))
        findings.push_back("attribute name of blanks only");
    return findings;
}
