#include "header_checks.h"

#include <string>
#include <utility>

namespace {

ImageHeaderResult Failed(std::string reason) {
    ImageHeaderResult result;
    result.error = std::move(reason);
    return result;
}

}  // namespace

ImageHeaderResult CheckedHeader(std::int64_t width, std::int64_t height, int orientation, MediaKind kind) {
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide)
        return Failed("the header gives an impossible size, " + std::to_string(width) + "x" + std::to_string(height));
    if (orientation < 1 || orientation > 8) orientation = 1;
    ImageHeaderResult result;
    result.header = ImageHeader{ImageSize{static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)},
                                orientation, kind};
    return result;
}

ImageHeaderResult UnreadableHeader() {
    return Failed("not an image of a supported format, or its header is cut short or damaged");
}

ImageHeaderResult CutOrDamagedVideo() { return Failed("a video file cut short or damaged"); }

ImageHeaderResult NoVideoTrack() { return Failed("a media file with no video track (audio only)"); }
