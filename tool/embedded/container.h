#pragma once

#include <cstddef>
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

// A file of a format that is written, whose own structure leaves no room for
// what these keywords need; what() says why. It is skipped as it is, like a
// file of a format that is never written: its keywords belong in a sidecar.
class NotWritten : public EmbeddedError {
public:
    using EmbeddedError::EmbeddedError;
};

// The blocks of an image file that carry keywords, as raw bytes; an absent
// block is one the file does not have.
struct KeywordBlocks {
    std::optional<std::string> xmp;          // the XMP packet
    std::optional<std::string> extendedXmp;  // JPEG: the extended XMP packet that xmp names (others refuse one)
    std::optional<std::string> photoshop;    // Photoshop image resources (IPTC-IIM in 0x0404, its digest in 0x0425)
    std::optional<std::string> iptc;         // an IPTC-IIM record kept apart from the resources (TIFF tag 33723)
};

// The place of a file's XMP packet, of size bytes. keptBy: what else in the
// file holds the packet at that size, so that no packet of another size may
// be written (JPEG XL's data that rebuilds the JPEG it came from); null where
// a packet of another size may go elsewhere.
struct XmpPlace {
    std::size_t size = 0;
    const char* keptBy = nullptr;

    // Why a packet of another size is not written where keptBy keeps it.
    std::string SizeKept() const {
        return std::string("its XMP packet must keep its size for ") + keptBy + ", " + std::to_string(size) + " bytes";
    }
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

    // What describes the file's XMP packet in its container, but what a
    // packet of another length or form changes, in file order: a write that
    // keeps a packet keeps these. None where nothing describes the packet.
    virtual std::vector<Block> PacketBlocks(std::string_view /*file*/) const { return {}; }

    // Where the file's XMP packet lies in a place of its own length, so that
    // a packet of that length is written over the old one and nothing else
    // moves; nothing where it has no such place.
    virtual std::optional<XmpPlace> PacketPlace(std::string_view /*file*/) const { return std::nullopt; }
};
