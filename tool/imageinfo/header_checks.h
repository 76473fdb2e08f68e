#pragma once

#include <cstdint>

#include "image_header.h"

// No real image comes near this many pixels on a side; a header that claims
// more is damaged.
constexpr std::int64_t kLargestSide = 1 << 24;

// A header from the sizes a reader found: both sides must be positive and at
// most kLargestSide, or the result is an error naming the size. An
// orientation outside 1 to 8 means none, as viewers take it.
ImageHeaderResult CheckedHeader(std::int64_t width, std::int64_t height, int orientation,
                                MediaKind kind = MediaKind::Image);

// The error for content no reader takes, or a header a reader gave up on.
ImageHeaderResult UnreadableHeader();

// The errors of a file in a video container: one whose boxes or elements do
// not read or end too soon, and one that holds no picture (an audio file).
ImageHeaderResult CutOrDamagedVideo();
ImageHeaderResult NoVideoTrack();
