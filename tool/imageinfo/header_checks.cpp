#include "header_checks.h"

#include <string>

ImageHeaderResult CheckedHeader(std::int64_t width, std::int64_t height, int orientation) {
    ImageHeaderResult result;
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) {
        result.error = "the header gives an impossible size, " + std::to_string(width) + "x" + std::to_string(height);
        return result;
    }
    if (orientation < 1 || orientation > 8) orientation = 1;
    result.header =
        ImageHeader{ImageSize{static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)}, orientation};
    return result;
}

ImageHeaderResult UnreadableHeader() {
    ImageHeaderResult result;
    result.error = "not an image of a supported format, or its header is cut short or damaged";
    return result;
}
