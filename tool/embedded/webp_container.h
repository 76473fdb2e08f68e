#pragma once

#include "container.h"

// WebP: XMP in an "XMP " chunk of the extended format, announced by a flag
// of the VP8X chunk; a new one goes at the end. A file of the simple format
// (one VP8 or VP8L chunk) becomes extended: it gains a VP8X chunk with the
// canvas size of its bitstream.
class WebpContainer : public Container {
public:
    KeywordBlocks Read(std::string_view file) const override;
    std::string Write(std::string_view file, const KeywordBlocks& blocks) const override;
    std::vector<Block> Blocks(std::string_view file) const override;
};
