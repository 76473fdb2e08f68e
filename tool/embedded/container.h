#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A file that its container's rules do not allow us to read or rewrite;
// what() says why. The file is then left as it is.
class EmbeddedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The blocks of an image file that carry keywords, as raw bytes; an absent
// block is one the file does not have.
struct KeywordBlocks {
    std::optional<std::string> xmp;          // the XMP packet
    std::optional<std::string> extendedXmp;  // JPEG: the extended XMP packet that xmp names (others refuse one)
    std::optional<std::string> photoshop;    // Photoshop image resources (IPTC-IIM in 0x0404, its digest in 0x0425)
    std::optional<std::string> iptc;         // an IPTC-IIM record kept apart from the resources (TIFF tag 33723)
};

// One block of a file, for comparing a file before and after a write.
struct Block {
    std::string name;        // what and where, such as "APP1 Exif" or "IFD0 entry 271"
    std::string_view bytes;  // into the file's bytes handed to Blocks
};

// One container format's keyword blocks: read, replaced, and every other
// block listed. file is the whole file's bytes.
class Container {
public:
    virtual ~Container() = default;

    virtual KeywordBlocks Read(std::string_view file) const = 0;

    // The new file: blocks in place of the old keyword blocks (an absent one
    // removed), every other block with its bytes and in its order.
    virtual std::string Write(std::string_view file, const KeywordBlocks& blocks) const = 0;

    // Every block but the keyword blocks, in file order, or in the order of
    // the file's structure where a write moves what other blocks point to.
    virtual std::vector<Block> Blocks(std::string_view file) const = 0;

    // The length an XMP packet must have to be written over the old one, so
    // that nothing else moves; nothing where the container has no such place.
    virtual std::optional<std::size_t> XmpRoom(std::string_view) const { return std::nullopt; }
};
