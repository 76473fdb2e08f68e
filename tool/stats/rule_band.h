#pragma once

#include "plugin/condition.h"

// The image ratios a rule's test passes, after its tolerance, as one interval
// on the ratio axis; a side without a bound reaches to infinity.
struct RuleBand {
    bool empty = false;  // no ratio passes
    double low;
    double high;
    bool lowStrict = false;  // low itself does not pass
    bool highStrict = false;

    // Whether some ratio from `from` up to but not including `to` passes.
    bool Reaches(double from, double to) const;
};

RuleBand BandOf(const Condition& rule);
