#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include <exiv2/xmp_exiv2.hpp>

#include "container.h"

// A file's XMP as one set of properties: its packet and, in JPEG, the
// extended XMP that the packet names (the note that names it left out).
// Throws KeywordError when a packet does not parse.
Exiv2::XmpData JoinXmp(const KeywordBlocks& blocks);

// The packets that hold the properties in a container whose XMP block holds
// at most limit bytes (0: no limit). Beyond it, the largest properties move
// to an extended packet, which the main packet names by its MD5 digest, as
// the XMP standard has it for JPEG; the keywords stay in the main packet.
// Throws EmbeddedError when the main packet cannot be made to fit.
struct SplitPackets {
    std::string main;
    std::optional<std::string> extended;
};
// about: the packet's rdf:about, as XmpAbout gives it.
SplitPackets SplitXmp(const Exiv2::XmpData& data, std::size_t limit, const std::string& about);

// The packet with the least padding; no properties make an empty packet.
std::string TightXmp(const Exiv2::XmpData& data, const std::string& about);

// The packet padded to exactly size bytes, so that it is written over an old
// one in its place: its wrapper's padding, the whitespace before the closing
// processing instruction, grown to fill the difference. Nothing when the
// packet is larger.
std::optional<std::string> PaddedXmp(std::string packet, std::size_t size);
