/*
 * Exchanges the XMP packet and the other image resources of a PSD or PSB file by rebuilding the
 * resource section and copying what lies around it. Parse finds where each section starts, and
 * Resources hands the bytes between two of these offsets to PhotoshopResources, which handles the
 * single resources. Read splits the packet from the rest, and Write expects the two apart in the
 * same way.
 */
#include "psd_container.h"

#include <cstdint>
#include <limits>

#include "bytes.h"
#include "photoshop_resources.h"

namespace {

constexpr std::size_t kHeaderSize = 26;

// Where each section starts: at its length field, but for the image data,
// which runs to the end of the file.
struct Layout {
    std::size_t colourModeData = kHeaderSize;
    std::size_t resources = 0;
    std::size_t layers = 0;  // the layer and mask information
    std::size_t imageData = 0;
};

Layout Parse(std::string_view file) {
    if (file.size() < kHeaderSize || !StartsWith(file, "8BPS")) throw EmbeddedError("is not a PSD or PSB file");
    const std::uint32_t version = Big16(file, 4);
    if (version != 1 && version != 2) throw EmbeddedError("is not a PSD or PSB file");
    std::size_t at = kHeaderSize;
    // A section's start, past its length field of 4 bytes or 8, and its length.
    const auto section = [&](std::size_t field) {
        // The position never passes the file's end, so these subtractions cannot wrap, and the
        // length is narrowed to std::size_t only once it is known to fit.
        if (file.size() - at < field) throw EmbeddedError("ends before its image data (cut short?)");
        const std::uint64_t length = BigNumber(file, at, static_cast<unsigned>(field));
        if (file.size() - at - field < length) throw EmbeddedError("ends before its image data (cut short?)");
        const std::size_t start = at;
        at += field + static_cast<std::size_t>(length);
        return start;
    };
    Layout layout;
    // Each call moves on past its section, so the calls must stay in file order. With the first
    // two sections empty, the starts are 26, 30 and 34.
    layout.colourModeData = section(4);
    layout.resources = section(4);
    // PSB's layers may take more than 4 GiB.
    layout.layers = section(version == 2 ? 8 : 4);
    layout.imageData = at;
    return layout;
}

// Skips the length field: with resources at 30 and layers at 84, the list is the 50 bytes from 34.
PhotoshopResources Resources(std::string_view file, const Layout& layout) {
    return PhotoshopResources(file.substr(layout.resources + 4, layout.layers - layout.resources - 4));
}

}  // namespace

KeywordBlocks PsdContainer::Read(std::string_view file) const {
    PhotoshopResources resources = Resources(file, Parse(file));
    if (resources.Count(PhotoshopResources::kXmp) > 1) throw EmbeddedError("holds two XMP packets");
    KeywordBlocks blocks;
    // Has to come before Bytes, which would otherwise put the packet into the Photoshop block too.
    if (auto xmp = resources.Take(PhotoshopResources::kXmp)) blocks.xmp = std::move(xmp->data);
    std::string others = resources.Bytes();
    if (!others.empty()) blocks.photoshop = std::move(others);
    return blocks;
}

std::string PsdContainer::Write(std::string_view file, const KeywordBlocks& blocks) const {
    if (blocks.iptc || blocks.extendedXmp)
        throw EmbeddedError("PSD keeps its IPTC-IIM record among its image resources, and XMP in one packet");
    // No resources but XMP read as none.
    if (blocks.photoshop && blocks.photoshop->empty()) throw EmbeddedError("empty image resources are none");
    const Layout layout = Parse(file);
    // Stands for the end of the list, for a file that has no packet yet.
    std::size_t xmpAt = std::numeric_limits<std::size_t>::max();
    if (auto old = Resources(file, layout).Take(PhotoshopResources::kXmp)) xmpAt = old->othersBefore;
    PhotoshopResources resources = blocks.photoshop ? PhotoshopResources(*blocks.photoshop) : PhotoshopResources();
    // A packet in here as well could give the file two, which Read refuses.
    if (resources.Count(PhotoshopResources::kXmp) != 0)
        throw EmbeddedError("its XMP packet goes apart from its other image resources");
    // Without a new packet the old one is dropped, as the list comes from blocks and not from the
    // file.
    if (blocks.xmp) resources.Put(PhotoshopResources::kXmp, *blocks.xmp, xmpAt);
    const std::string section = resources.Bytes();
    if (section.size() > 0xFFFFFFFFu) throw EmbeddedError("its image resources are too large for PSD");
    std::string out;
    out.reserve(file.size() - (layout.layers - layout.resources) + 4 + section.size());
    out += file.substr(0, layout.resources);
    AppendBig32(out, static_cast<std::uint32_t>(section.size()));
    out += section;
    out += file.substr(layout.layers);
    return out;
}

// The image resources are left out, since a write may change them.
std::vector<Block> PsdContainer::Blocks(std::string_view file) const {
    const Layout layout = Parse(file);
    return {{"header", file.substr(0, kHeaderSize)},
            {"colour mode data", file.substr(layout.colourModeData, layout.resources - layout.colourModeData)},
            {"layer and mask information", file.substr(layout.layers, layout.imageData - layout.layers)},
            {"image data", file.substr(layout.imageData)}};
}
