#include <gtest/gtest.h>

#include "tool/imageinfo/image_header.h"

TEST(ShownSize, QuarterTurnsSwapWidthAndHeight) {
    struct Case {
        int orientation;
        int width, height;
    };
    // 1 to 4: as stored, flipped or half-turned; 5 to 8: transposed or turned
    // a quarter; anything else is read as "as stored".
    const Case cases[] = {{1, 640, 480}, {2, 640, 480}, {3, 640, 480}, {4, 640, 480}, {5, 480, 640},
                          {6, 480, 640}, {7, 480, 640}, {8, 480, 640}, {0, 640, 480}, {9, 640, 480}};
    for (const Case& c : cases) {
        const ImageSize shown = ShownSize(ImageHeader{ImageSize{640, 480}, c.orientation});
        EXPECT_EQ(shown.width, c.width) << c.orientation;
        EXPECT_EQ(shown.height, c.height) << c.orientation;
    }
}
