#pragma once

#include "container.h"

// PSD and PSB: the XMP packet in image resource 1060, the IPTC-IIM record in
// 1028 and its digest in 1061, among the file's other image resources, which
// keep their order and their bytes (whatever their signature). Read gives the
// packet as the XMP block and the other resources as the Photoshop block; a
// write puts the packet back where it was among them, or at the end. Nothing
// in the file points at an absolute position: the header, the colour mode
// data, the layer and mask information and the image data keep their bytes,
// and only the resource section's length changes.
class PsdContainer : public Container {
public:
    KeywordBlocks Read(std::string_view file) const override;
    std::string Write(std::string_view file, const KeywordBlocks& blocks) const override;
    std::vector<Block> Blocks(std::string_view file) const override;
};
