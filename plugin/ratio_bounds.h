#pragma once

#include <cmath>
#include <limits>

#include "condition.h"

// A rule's test worked out ahead of any image: the closed interval of image
// ratios that pass it. An image passes exactly when lo <= r <= hi, unless its
// ratio is NaN (a 0 x 0 image), which only Condition::Matches can decide.
struct RatioBounds {
    double lo;
    double hi;

    // The bounds of an enabled rule; a disabled rule gets bounds nothing passes.
    static RatioBounds Of(const Condition& rule);

    bool Contains(double ratio) const { return (lo <= ratio) & (ratio <= hi); }
};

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

// The same divisions, sums and differences as Condition::Matches, in the same
// order; only the comparisons with the image ratio are left for later.
inline RatioBounds RatioBounds::Of(const Condition& rule) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr RatioBounds never{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
    if (!rule._bEnable) return never;
    const double h = rule._hint;

    if (rule._type == 0) {
        const double t = static_cast<double>(rule._aw) / static_cast<double>(rule._ah);
        switch (rule._cmbA) {
        case kLess: return {-inf, ClosedBelow(t + h)};
        case kLessEqual: return {-inf, t + h};
        case kEqual: return {t - h, t + h};
        case kGreaterEqual: return {t - h, inf};
        case kGreater: return {ClosedAbove(t - h), inf};
        default: return never;
        }
    }

    const double lo = static_cast<double>(rule._bw1) / static_cast<double>(rule._bh1);
    const double hi = static_cast<double>(rule._bw2) / static_cast<double>(rule._bh2);
    RatioBounds bounds{-inf, inf};  // a side with another code sets no bound
    if (rule._cmbB1 == kLess) bounds.lo = ClosedAbove(lo - h);
    if (rule._cmbB1 == kLessEqual) bounds.lo = lo - h;
    if (rule._cmbB2 == kLess) bounds.hi = ClosedBelow(hi + h);
    if (rule._cmbB2 == kLessEqual) bounds.hi = hi + h;
    return bounds;
}
