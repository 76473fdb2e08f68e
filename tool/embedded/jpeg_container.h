#pragma once

#include <cstddef>

#include "container.h"

// JPEG: XMP in an APP1 segment, with extended XMP in further APP1 segments
// when the packet is too large for one; Photoshop resources (and so IPTC-IIM)
// in APP13 segments. New keyword segments go where the old ones were, or
// after the leading APP0 and APP1 segments, and always before an MPF index,
// whose offsets to the images appended after the primary image count from it.
class JpegContainer : public Container {
public:
    // The most bytes of XMP one APP1 segment holds, as the XMP standard counts.
    static constexpr std::size_t kXmpLimit = 65502;

    KeywordBlocks Read(std::string_view file) const override;
    std::string Write(std::string_view file, const KeywordBlocks& blocks) const override;
    std::vector<Block> Blocks(std::string_view file) const override;
};
