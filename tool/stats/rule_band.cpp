#include "rule_band.h"

#include <cmath>
#include <limits>

#include "plugin/ratio_bounds.h"

RuleBand BandOf(const Condition& rule) {
    const RuleSides bounds = RuleSides::Of(rule);
    const double infinity = std::numeric_limits<double>::infinity();
    RuleBand band;
    band.low = bounds.lower.present ? bounds.lower.value : -infinity;
    band.lowStrict = bounds.lower.present && bounds.lower.strict;
    band.high = bounds.upper.present ? bounds.upper.value : infinity;
    band.highStrict = bounds.upper.present && bounds.upper.strict;
    // A bound that is not a number fails every comparison.
    band.empty = bounds.neverHolds || std::isnan(band.low) || std::isnan(band.high) || band.low > band.high ||
                 (band.low == band.high && (band.lowStrict || band.highStrict));
    return band;
}

bool RuleBand::Reaches(double from, double to) const {
    if (empty) return false;
    // The overlap of the band and [from, to), with whether each end belongs to it.
    const double start = low < from ? from : low;
    const bool startIn = low < from || !lowStrict;
    const double end = high < to ? high : to;
    const bool endIn = high < to && !highStrict;
    return start < end || (start == end && startIn && endIn);
}
