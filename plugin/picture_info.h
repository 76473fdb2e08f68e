#pragma once

#include <cstddef>
#include <cstdint>

// The host's record of one image, as far as evaluation reads it. The host's
// other fields are opaque to the module and only padded over here.
struct PictureInfo {
    std::uint8_t state;  // flag kPictureSizeValid says width and height are set
    std::uint8_t hostFields[19];
    std::int32_t width;
    std::int32_t height;
};

constexpr std::uint8_t kPictureSizeValid = 8;

static_assert(offsetof(PictureInfo, width) == 20, "host record layout");
static_assert(offsetof(PictureInfo, height) == 24, "host record layout");
static_assert(sizeof(PictureInfo) == 28, "host record layout");
