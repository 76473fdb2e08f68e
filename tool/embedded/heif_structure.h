#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tool/imageinfo/bmff_box.h"

// The structure of a HEIF file (HEIC, HEIF, AVIF and their image sequences)
// that keywords inside it depend on: the top-level boxes, the meta box's
// items (iinf), their references (iref), where their data lies (iloc), and
// the chunk offsets and iloc boxes of a movie box, which point into the file
// as the meta box's iloc does. Read and checked as a whole: what a rewrite
// could not follow (items whose data lies in other files, runs to the file's
// end or is built from other items', movie fragments, a track's stz2 or
// saio, a packet of an encoding not read) throws NotWritten, anything
// damaged (data outside the file's boxes, say) EmbeddedError.

// One piece of an item's data: in the file, or in idat for construction method 1.
struct HeifExtent {
    std::uint64_t index = 0;  // extent_index, where iloc has one
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

// An item's entry of iloc.
struct HeifLocation {
    std::uint32_t item = 0;
    std::uint16_t methodField = 0;  // iloc versions 1 and 2: reserved bits and the construction method
    unsigned method = 0;            // 0: offsets in the file, 1: in idat
    std::uint64_t base = 0;
    std::vector<HeifExtent> extents;
    std::uint64_t baseAt = 0;              // where base_offset is in the file
    std::vector<std::uint64_t> offsetsAt;  // where each extent offset is
    std::vector<std::uint64_t> lengthsAt;  // and each extent length

    std::uint64_t Start(const HeifExtent& extent) const { return base + extent.offset; }
};

// An iloc box: its version, field sizes and entries in their order.
struct HeifLocations {
    unsigned version = 0;
    unsigned offsetSize = 0, lengthSize = 0, baseSize = 0, indexSize = 0;
    std::vector<HeifLocation> entries;
};

// An item's entry of iinf (an infe box).
struct HeifItem {
    std::uint32_t id = 0;
    unsigned version = 0;
    std::string type;         // infe version 2 on; "mime" for the older versions
    std::string contentType;  // of a MIME item
    std::string encoding;     // its content encoding, "" for none
    std::uint64_t encodingAt = 0;   // where the content encoding begins, or the box ends without one
    std::uint64_t encodingEnd = 0;  // after it and its NUL: where version 1's extension begins
    BoxHeader box;

    bool Xmp() const { return type == "mime" && contentType == "application/rdf+xml"; }
};

// A reference box of iref: from one item to others.
struct HeifReference {
    std::string type;
    std::uint32_t from = 0;
    std::vector<std::uint32_t> to;
    BoxHeader box;
};

// An stco or co64 box of a track: its entries, and each chunk's data.
struct HeifChunkTable {
    std::uint64_t entries = 0;  // where the first entry is
    unsigned width = 4;         // of an entry: 4 (stco) or 8 (co64)
    std::vector<std::uint64_t> offsets;
    std::vector<std::uint64_t> lengths;
};

struct HeifStructure {
    explicit HeifStructure(std::string_view file);

    std::vector<BoxHeader> top;  // the top-level boxes
    std::uint64_t trailer = 0;   // where the bytes after the last box begin
    std::size_t meta = 0;        // meta's index in top
    std::vector<BoxHeader> metaBoxes;
    std::optional<std::size_t> iloc, iinf, iref, idat;  // their indexes in metaBoxes

    HeifLocations locations;  // iloc's
    unsigned iinfVersion = 0;
    std::vector<HeifItem> items;  // in iinf's order
    unsigned irefVersion = 0;
    std::vector<HeifReference> references;  // in iref's order
    std::uint32_t primary = 0;
    // The largest ID the meta box names: of items, entity groups (which
    // share the IDs) and the items that references and properties name.
    std::uint32_t largestId = 0;
    std::vector<HeifChunkTable> chunkTables;
    // The iloc boxes of a movie box's meta boxes (a track's, as avifenc
    // writes them): their positions of construction method 0 point into the
    // file as the meta box's do.
    std::vector<HeifLocations> movieLocations;

    // The XMP item of the primary image (its cdsc reference names it), or of
    // the file (no reference at all): indexes into items and locations' entries.
    std::optional<std::size_t> xmp;
    std::optional<std::size_t> xmpLocation;

    // Where item data (of construction method 0, the meta box's items and
    // the movie box's) and track chunks lie in the file, [start, end) each,
    // the XMP item's but with xmp.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> DataRanges(bool xmp) const;

    // Where the movie box holds positions that a write rewrites, [start, end)
    // each: the base and extent offsets of construction method 0, the length
    // of a track's item of the XMP packet, the chunk offsets.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> MoviePositions() const;

    // Whether a location of a movie box's meta box is the XMP item's packet
    // (avifenc's sequences give their track the file's metadata): its one
    // extent is the XMP item's.
    bool HoldsXmp(const HeifLocation& location) const;

    // The bytes of an extent of a location.
    std::string_view Bytes(std::string_view file, const HeifLocation& location, const HeifExtent& extent) const;
    // The index in top of the box whose content holds [start, end), if any.
    std::optional<std::size_t> TopBoxHolding(std::uint64_t start, std::uint64_t end) const;

private:
    void ReadMeta(std::string_view file);
    void ReadItemInfo(std::string_view file, const BoxHeader& box);
    void ReadReferences(std::string_view file, const BoxHeader& box);
    HeifLocations ReadLocations(std::string_view file, const BoxHeader& box);
    void CheckLocations(const std::vector<HeifLocation>& entries, bool movie);
    void FindXmp();
    void ReadMovie(std::string_view file, std::uint64_t from, std::uint64_t to, int depth);
    void ReadSampleTables(std::string_view file, const BoxHeader& stbl);

    std::uint64_t _idatStart = 0, _idatEnd = 0;
};

// The packet of the XMP item, inflated if it is stored deflated.
std::string HeifXmpPacket(std::string_view file, const HeifStructure& heif);
