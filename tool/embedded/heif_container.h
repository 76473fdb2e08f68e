#pragma once

#include "container.h"

// HEIF, HEIC and AVIF, still images and image sequences: XMP in an item of
// type mime with the content type application/rdf+xml that describes (cdsc)
// the primary image, its data located by iloc. No IPTC-IIM: the format has
// none.
//
// A write moves as little as it can. An XMP packet of the old one's length
// is written over it (PacketPlace gives the length, which XMP's padding makes
// up). Otherwise the meta box is rebuilt with the item's entries: its iloc,
// iinf and iref in their versions and field sizes, every other box of it
// byte for byte. It grows into a free box that follows it where that has the
// room; else what follows it moves. The packet takes the old one's place in
// its mdat box, or a new item (the largest item ID plus one) goes at the end
// of the last mdat box, and what follows it moves. Every absolute position
// that points past a change follows it: the iloc base and extent offsets of
// construction method 0, as the item had them (its base_offset where the
// data moves with it, else its extent offsets), and in a movie box the
// chunk offsets and the iloc positions of its meta boxes (a track's, as
// avifenc writes them; a track's item of the XMP packet follows the new
// packet). The top-level boxes keep their order and their header form, a
// trailer after the last box its bytes. A packet stored deflated is read,
// and written back plain. What a write cannot follow throws NotWritten: a
// packet in several extents or in idat, an item built from others' data
// (construction method 2), a packet that a track's item shares where it is
// taken out or stored deflated, a position that would no longer fit its
// field.
//
// Blocks come in the order of the structure, since a write moves item data:
// each top-level box's type and header form; of an mdat box the bytes that no
// item and no chunk holds (as an MD5 digest, since they lie between the
// items' data); of other boxes their bytes but the movie box's positions
// that a write rewrites; of meta its boxes but iloc, iinf and iref, which are
// listed by entry: every item's data through iloc, extent by extent, with
// its construction method, infe and references, the XMP item's left out;
// the data in the file of the movie box's items, the track's item of the XMP
// packet left out; each chunk of a track; the trailer. A free box right
// after meta is listed by its type alone: it is the room that meta grows
// into.
class HeifContainer : public Container {
public:
    KeywordBlocks Read(std::string_view file) const override;
    // HEIF holds XMP alone: blocks with anything else are refused.
    std::string Write(std::string_view file, const KeywordBlocks& blocks) const override;
    std::vector<Block> Blocks(std::string_view file) const override;
    // The XMP item's infe but its content encoding, and its cdsc references.
    std::vector<Block> PacketBlocks(std::string_view file) const override;
    std::optional<XmpPlace> PacketPlace(std::string_view file) const override;
};
