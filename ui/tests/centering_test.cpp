/*
 * Checks CenteredPosition with plain rectangles, so no window or monitor is needed: first against
 * a work area at the origin, then against one with negative coordinates.
 */
#include <gtest/gtest.h>

#include "ui/kit/centering.h"

namespace {

TEST(Centering, CentresThenKeepsInsideTheArea) {
    const ScreenRect area{0, 0, 1280, 1000};
    // For "past the right and bottom" the centre is (1240, 975); less half of 200 by 100 that
    // gives (1140, 925), which is pulled back to 1280 - 200 = 1080 and 1000 - 100 = 900.
    const struct {
        const char* name;
        ScreenRect reference;
        int width, height;
        int x, y;
    } cases[] = {
        {"centred", {100, 100, 501, 401}, 200, 101, 200, 200},
        // (-3 + 0) / 2 is -1, not -2: divisions truncate toward zero.
        {"truncates toward zero", {-3, -3, 0, 0}, 1, 1, 0, 0},
        {"odd size", {0, 0, 100, 100}, 51, 51, 25, 25},
        {"past the right and bottom", {1200, 950, 1280, 1000}, 200, 100, 1080, 900},
        {"past the left and top", {-100, -100, 0, 0}, 200, 100, 0, 0},
        {"larger than the area: left and top win", {0, 0, 1280, 1000}, 1500, 1200, 0, 0},
    };
    for (const auto& c : cases) {
        const ScreenPoint at = CenteredPosition(c.reference, area, c.width, c.height);
        EXPECT_EQ(at.x, c.x) << c.name;
        EXPECT_EQ(at.y, c.y) << c.name;
    }
}

TEST(Centering, AreaAwayFromTheOrigin) {
    const ScreenRect area{-1920, 40, 0, 1080};
    // The centre is (-960, 560), and the odd sizes 401 and 301 halve to 200 and 150.
    const ScreenPoint at = CenteredPosition(area, area, 401, 301);
    EXPECT_EQ(at.x, -960 - 200);
    EXPECT_EQ(at.y, 560 - 150);
}

}  // namespace
