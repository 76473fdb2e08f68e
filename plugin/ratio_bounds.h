#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "condition.h"

// The image ratio as a rule's test computes it.
inline double ImageRatio(std::int32_t width, std::int32_t height) {
    return static_cast<double>(width) / static_cast<double>(height);
}

// One side of a rule's test: the image ratio is compared with value, which is
// the rule's ratio term loosened by the tolerance (minus it for a lower bound,
// plus it for an upper bound), with the same divisions, sums and differences
// as Condition::Matches.
struct RatioSide {
    bool present = false;
    std::int32_t width = 0;  // the ratio term, width over height
    std::int32_t height = 0;
    double term = 0;          // width / height
    double value = 0;         // term - tolerance (lower) or term + tolerance (upper)
    bool strict = false;      // > or < rather than >= or <=
};

// A rule's test as sides on the image ratio, whether the rule is enabled or
// not. Evaluation's bounds, explanations and checks all start from here.
struct RuleSides {
    bool typeA = true;
    // A type A operator code outside 0 to 4: the test never holds.
    bool neverHolds = false;
    // The code of each side; for type B a code other than 0 or 1 sets no bound.
    std::int32_t lowerCode = 0;
    std::int32_t upperCode = 0;
    RatioSide lower;  // ratio > value or ratio >= value
    RatioSide upper;  // ratio < value or ratio <= value

    static RuleSides Of(const Condition& rule);

    // Whether a ratio passes one side (true when the side is absent).
    bool LowerHolds(double ratio) const {
        if (!lower.present) return true;
        return lower.strict ? ratio > lower.value : ratio >= lower.value;
    }
    bool UpperHolds(double ratio) const {
        if (!upper.present) return true;
        return upper.strict ? ratio < upper.value : ratio <= upper.value;
    }
    // Whether a ratio passes the whole test; agrees with Condition::Matches.
    bool Passes(double ratio) const { return !neverHolds && LowerHolds(ratio) && UpperHolds(ratio); }
};

inline RuleSides RuleSides::Of(const Condition& rule) {
    const auto side = [&rule](std::int32_t width, std::int32_t height, bool isLower, bool strict) {
        RatioSide s;
        s.present = true;
        s.width = width;
        s.height = height;
        s.term = static_cast<double>(width) / static_cast<double>(height);
        s.value = isLower ? s.term - rule._hint : s.term + rule._hint;
        s.strict = strict;
        return s;
    };
    RuleSides sides;
    if (rule._type == 0) {
        sides.lowerCode = sides.upperCode = rule._cmbA;
        const std::int32_t w = rule._aw, h = rule._ah;
        switch (rule._cmbA) {
        case kLess: sides.upper = side(w, h, false, true); break;
        case kLessEqual: sides.upper = side(w, h, false, false); break;
        case kEqual:
            sides.lower = side(w, h, true, false);
            sides.upper = side(w, h, false, false);
            break;
        case kGreaterEqual: sides.lower = side(w, h, true, false); break;
        case kGreater: sides.lower = side(w, h, true, true); break;
        default: sides.neverHolds = true; break;
        }
        return sides;
    }
    sides.typeA = false;
    sides.lowerCode = rule._cmbB1;
    sides.upperCode = rule._cmbB2;
    if (rule._cmbB1 == kLess || rule._cmbB1 == kLessEqual)
        sides.lower = side(rule._bw1, rule._bh1, true, rule._cmbB1 == kLess);
    if (rule._cmbB2 == kLess || rule._cmbB2 == kLessEqual)
        sides.upper = side(rule._bw2, rule._bh2, false, rule._cmbB2 == kLess);
    return sides;
}

// r > x holds for a double r exactly when r >= the next double above x, so an
// open bound becomes a closed one without changing any outcome. Nothing lies
// above +inf; a NaN x stays NaN and fails every comparison, as before.
inline double ClosedAbove(double x) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    return x == inf ? std::numeric_limits<double>::quiet_NaN() : std::nextafter(x, inf);
}

inline double ClosedBelow(double x) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    return x == -inf ? std::numeric_limits<double>::quiet_NaN() : std::nextafter(x, -inf);
}

// A rule's test worked out ahead of any image: the closed interval of image
// ratios that pass it. An image passes exactly when lo <= r <= hi, unless its
// ratio is NaN (a 0 x 0 image), which only Condition::Matches can decide.
struct RatioBounds {
    double lo;
    double hi;

    // The bounds of an enabled rule; a disabled rule gets bounds nothing passes.
    static RatioBounds Of(const Condition& rule) {
        constexpr double inf = std::numeric_limits<double>::infinity();
        constexpr double nan = std::numeric_limits<double>::quiet_NaN();
        if (!rule._bEnable) return {nan, nan};
        const RuleSides sides = RuleSides::Of(rule);
        if (sides.neverHolds) return {nan, nan};
        const RatioSide& lower = sides.lower;
        const RatioSide& upper = sides.upper;
        return {lower.present ? (lower.strict ? ClosedAbove(lower.value) : lower.value) : -inf,
                upper.present ? (upper.strict ? ClosedBelow(upper.value) : upper.value) : inf};
    }

    bool Contains(double ratio) const { return (lo <= ratio) & (ratio <= hi); }
};
