#include "condition.h"

// Every step is plain IEEE double arithmetic: the 32-bit build is compiled for
// SSE2 so that no 80-bit intermediate changes a result at a boundary. Division
// by zero gives the IEEE infinities and NaN, and NaN fails every comparison.
bool Condition::Matches(std::int32_t width, std::int32_t height) const {
    const double r = static_cast<double>(width) / static_cast<double>(height);
    const double h = _hint;

    if (_type == 0) {
        const double t = static_cast<double>(_aw) / static_cast<double>(_ah);
        switch (_cmbA) {
        case kLess: return r < t + h;
        case kLessEqual: return r <= t + h;
        case kEqual: return t - h <= r && r <= t + h;
        case kGreaterEqual: return r >= t - h;
        case kGreater: return r > t - h;
        default: return false;
        }
    }

    const double lo = static_cast<double>(_bw1) / static_cast<double>(_bh1);
    const double hi = static_cast<double>(_bw2) / static_cast<double>(_bh2);
    switch (_cmbB1) {
    case kLess:
        if (!(r > lo - h)) return false;
        break;
    case kLessEqual:
        if (!(r >= lo - h)) return false;
        break;
    default: break;  // no lower bound
    }
    switch (_cmbB2) {
    case kLess: return r < hi + h;
    case kLessEqual: return r <= hi + h;
    default: return true;  // no upper bound
    }
}
