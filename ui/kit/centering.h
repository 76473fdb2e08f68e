#pragma once

// Centring a dialog on its owner, as plain arithmetic on screen rectangles.

struct ScreenRect {
    int left;
    int top;
    int right;
    int bottom;
};

struct ScreenPoint {
    int x;
    int y;
};

// Where a window of the given outer size goes: centred on reference, then
// moved inside area, the left and top edges winning when it is too large.
ScreenPoint CenteredPosition(const ScreenRect& reference, const ScreenRect& area, int width, int height);
