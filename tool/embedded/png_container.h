#pragma once

#include "container.h"

// PNG: XMP in an iTXt chunk of keyword "XML:com.adobe.xmp", before the image
// data; a new one goes right before the first IDAT chunk.
class PngContainer : public Container {
public:
    KeywordBlocks Read(std::string_view file) const override;
    std::string Write(std::string_view file, const KeywordBlocks& blocks) const override;
    std::vector<Block> Blocks(std::string_view file) const override;
};
