// Any bytes as an image file: a header with a sane size, or an error.

#include <cstddef>
#include <cstdint>

#include "tool/imageinfo/readers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FileBytes bytes(data, size);
    const ImageHeaderResult result = ReadHeaderFromBytes(bytes);
    if (result.header) {
        const ImageHeader& header = *result.header;
        if (header.stored.width <= 0 || header.stored.height <= 0 || header.stored.width > kLargestSide ||
            header.stored.height > kLargestSide || header.orientation < 1 || header.orientation > 8)
            __builtin_trap();
    } else if (result.error.empty()) {
        __builtin_trap();
    }
    return 0;
}
