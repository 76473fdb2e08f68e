#include "explanation.h"

#include <cmath>

#include "plugin/ratio_bounds.h"
#include "tool/text/number_text.h"

namespace {

// The fewest digits, kRatioDigits or more, at which a bound and the image's
// ratio read differently; 17 tell any two doubles apart.
int DigitsToTell(double bound, double ratio) {
    int digits = kRatioDigits;
    if (bound == ratio || !std::isfinite(bound) || !std::isfinite(ratio)) return digits;
    while (digits < 17 && NumberText(bound, digits) == NumberText(ratio, digits)) ++digits;
    return digits;
}

std::string BoundLine(const RatioSide& bound, bool lower, double tolerance, double ratio, bool holds) {
    const int digits = DigitsToTell(bound.value, ratio);
    std::string line = "ratio ";
    line += lower ? (bound.strict ? "> " : ">= ") : (bound.strict ? "< " : "<= ");
    line += NumberText(bound.value, digits) + " (" + std::to_string(bound.width) + ":" + std::to_string(bound.height) +
            " = " + NumberText(bound.term, kRatioDigits) + (lower ? " minus" : " plus") + " tolerance " +
            NumberText(tolerance, kRatioDigits) + "): " + (holds ? "holds" : "fails");
    if (digits > kRatioDigits) line += " (the ratio is " + NumberText(ratio, digits) + ")";
    return line;
}

std::string NoBoundLine(const char* side, std::int32_t code) {
    return std::string("no ") + side + " bound (operator code " + std::to_string(code) + " sets none)";
}

}  // namespace

TestExplanation ExplainTest(const Condition& rule, std::int32_t width, std::int32_t height) {
    const RuleSides bounds = RuleSides::Of(rule);
    const double ratio = ImageRatio(width, height);
    TestExplanation explanation;
    if (bounds.neverHolds) {
        explanation.lines.push_back("operator code " + std::to_string(rule._cmbA) +
                                    " is not one of 0 to 4: the test never holds");
        return explanation;
    }
    const bool lowerHolds = bounds.LowerHolds(ratio);
    const bool upperHolds = bounds.UpperHolds(ratio);
    if (bounds.lower.present)
        explanation.lines.push_back(BoundLine(bounds.lower, true, rule._hint, ratio, lowerHolds));
    else if (!bounds.typeA)
        explanation.lines.push_back(NoBoundLine("lower", bounds.lowerCode));
    if (bounds.upper.present)
        explanation.lines.push_back(BoundLine(bounds.upper, false, rule._hint, ratio, upperHolds));
    else if (!bounds.typeA)
        explanation.lines.push_back(NoBoundLine("upper", bounds.upperCode));
    explanation.holds = bounds.Passes(ratio);
    return explanation;
}
