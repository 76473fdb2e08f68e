#pragma once

#include "container.h"

// JPEG XL: the XMP packet in an "xml " box of the container, which a write
// replaces in place or adds right after the codestream (its jxlc box, or the
// last of its jxlp parts). A Brotli-compressed "brob" box that wraps the
// packet is read, and replaced by a plain "xml " box in its place. A bare
// codestream cannot hold metadata: it is wrapped into a container (the
// signature box, ftyp, "xml " and a jxlc box that holds the codestream's
// bytes as they were).
//
// A file with JPEG reconstruction data (jbrd) rebuilds the JPEG it came from
// with its XMP segment taken from the XMP box: such a file's packet must keep
// its size, and a write that would change it throws NotWritten.
//
// Blocks are the content of every box but the XMP box, named by type (the
// codestream as "codestream" or its parts in order), so that a bare
// codestream lists the signature and ftyp boxes that its wrapping gives it.
class JxlContainer : public Container {
public:
    KeywordBlocks Read(std::string_view file) const override;
    std::string Write(std::string_view file, const KeywordBlocks& blocks) const override;
    std::vector<Block> Blocks(std::string_view file) const override;
    std::optional<XmpPlace> PacketPlace(std::string_view file) const override;
};
