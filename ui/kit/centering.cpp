#include "centering.h"

namespace {

// Centres a span on a reference span and keeps it inside a limit span, the
// near edge winning. Divisions truncate toward zero.
int Place(int refLow, int refHigh, int limitLow, int limitHigh, int size) {
    int position = (refLow + refHigh) / 2 - size / 2;
    if (position + size > limitHigh) position = limitHigh - size;
    if (position < limitLow) position = limitLow;
    return position;
}

}  // namespace

ScreenPoint CenteredPosition(const ScreenRect& reference, const ScreenRect& area, int width, int height) {
    return {Place(reference.left, reference.right, area.left, area.right, width),
            Place(reference.top, reference.bottom, area.top, area.bottom, height)};
}
