/*
 * Reads, replaces, adds or drops the XMP packet of a JPEG XL file, and lists the rest of its
 * content for comparison. Every public method parses the file afresh into a Layout, which holds
 * the box headers in file order and the indexes of the boxes that matter; no state is kept between
 * calls. A file that does not parse throws before any output is built. For a container, Write
 * copies the boxes in order and alters only the packet's box, or a codestream box whose size must
 * be stated once a packet follows it.
 */
#include "jxl_container.h"

#include <cstdint>

#include "bytes.h"
#include "decompress.h"
#include "tool/imageinfo/bmff_box.h"

using namespace std::string_view_literals;

namespace {

const std::string_view kCodestreamSignature = "\xFF\x0A"sv;
// The signature box and the file type box that a container starts with.
const std::string_view kSignatureBox = "\0\0\0\x0CJXL \x0D\x0A\x87\x0A"sv;
// The literal is split because the f of ftyp is a hex digit and would be read as part of the \x14
// escape. The sv suffix counts the zero bytes, where a plain literal would end at the first one.
// 0x14 is 20: the 8-byte header and 12 bytes of content.
const std::string_view kFileTypeBox = "\0\0\0\x14" "ftypjxl \0\0\0\0jxl "sv;
constexpr std::size_t kBoxHeader = 8;

// The indexes point into boxes, with npos for a box that is absent. For a bare codestream
// everything but bare keeps its default.
struct Layout {
    bool bare = false;  // a codestream without a container
    std::vector<BoxHeader> boxes;
    std::size_t xmp = std::string::npos;         // the "xml " or "brob" box that holds the packet
    std::size_t codestreamEnd = std::string::npos;  // the last jxlc or jxlp box
    bool reconstruction = false;                 // a jbrd box
};

std::string_view Content(std::string_view file, const BoxHeader& box) {
    return file.substr(box.ContentStart(), box.End() - box.ContentStart());
}

// A brob box's content: the type of the box it compresses, then the Brotli stream.
bool IsCompressed(std::string_view file, const BoxHeader& box, std::string_view type) {
    return box.type == "brob" && StartsWith(Content(file, box), type);
}

Layout Parse(std::string_view file) {
    Layout layout;
    if (StartsWith(file, kCodestreamSignature)) {
        layout.bare = true;
        return layout;
    }
    if (!StartsWith(file, kSignatureBox)) throw EmbeddedError("is not a JPEG XL file");
    auto boxes = ChildBoxes(file, 0, file.size());
    if (!boxes) throw EmbeddedError("its boxes are damaged (cut short?)");
    layout.boxes = std::move(*boxes);
    if (layout.boxes.size() < 2 || layout.boxes[1].type != "ftyp" ||
        !StartsWith(Content(file, layout.boxes[1]), "jxl "))
        throw EmbeddedError("is not a JPEG XL container");
    for (std::size_t i = 2; i < layout.boxes.size(); ++i) {
        const BoxHeader& box = layout.boxes[i];
        // A brob box of any type needs its four type bytes, which Packet and Blocks later cut off
        // without checking again.
        if (box.type == "brob" && box.size - box.headerSize < 4) throw EmbeddedError("its brob box is damaged");
        if (box.type == "xml " || IsCompressed(file, box, "xml ")) {
            if (layout.xmp != std::string::npos) throw EmbeddedError("holds two XMP packets");
            layout.xmp = i;
        }
        if (box.type == "jxlc" || box.type == "jxlp") layout.codestreamEnd = i;
        if (box.type == "jbrd") layout.reconstruction = true;
    }
    if (layout.codestreamEnd == std::string::npos) throw EmbeddedError("holds no codestream");
    return layout;
}

std::string Packet(std::string_view file, const BoxHeader& box) {
    const std::string_view content = Content(file, box);
    if (box.type != "brob") return std::string(content);
    std::optional<Decompressed> packet = Decompress(content.substr(4), Compression::Brotli);
    // The Brotli stream must end exactly where the box does: with 104 bytes of content, used must
    // be 100.
    if (!packet || packet->used != content.size() - 4) throw EmbeddedError("its brob box is damaged");
    return std::move(packet->bytes);
}

// An xml box of the packet.
void AppendXml(std::string& out, std::string_view packet) {
    out += *BoxHeaderBytes("xml ", packet.size());
    out += packet;
}

}  // namespace

KeywordBlocks JxlContainer::Read(std::string_view file) const {
    const Layout layout = Parse(file);
    KeywordBlocks blocks;
    if (layout.xmp != std::string::npos) blocks.xmp = Packet(file, layout.boxes[layout.xmp]);
    return blocks;
}

std::string JxlContainer::Write(std::string_view file, const KeywordBlocks& blocks) const {
    if (blocks.photoshop || blocks.iptc || blocks.extendedXmp) throw EmbeddedError("JPEG XL holds XMP alone");
    // A 32-bit box size counts the 8 header bytes too, which leaves 4294967287 for the packet.
    if (blocks.xmp && blocks.xmp->size() > 0xFFFFFFFFu - kBoxHeader) throw EmbeddedError("its XMP packet is too large");
    const Layout layout = Parse(file);
    // Dropping the packet is refused here as well as resizing it. The size compared is the
    // uncompressed one, so a brob box can still become a plain box with a packet of equal length.
    if (const std::optional<XmpPlace> place = PacketPlace(file);
        place && (!blocks.xmp || blocks.xmp->size() != place->size))
        throw NotWritten(place->SizeKept());
    std::string out;
    out.reserve(file.size() + kSignatureBox.size() + kFileTypeBox.size() + 2 * kBoxHeader +
                (blocks.xmp ? blocks.xmp->size() : 0));
    if (layout.bare) {
        if (!blocks.xmp) return std::string(file);
        out += kSignatureBox;
        out += kFileTypeBox;
        AppendXml(out, *blocks.xmp);
        out += *BoxHeaderBytes("jxlc", file.size());
        out += file;
        return out;
    }
    const bool added = blocks.xmp && layout.xmp == std::string::npos;
    for (std::size_t i = 0; i < layout.boxes.size(); ++i) {
        const BoxHeader& box = layout.boxes[i];
        // Without a packet layout.xmp is npos, which no index reaches. With one, the old box is
        // skipped, and so dropped when blocks holds no XMP.
        if (i == layout.xmp) {
            if (blocks.xmp) AppendXml(out, *blocks.xmp);
            continue;
        }
        // Without an added packet, a box that runs to the end is copied with its header as it was.
        // With one, a size of 1008 and a headerSize of 8 give a new header for 1000 bytes of
        // content.
        if (box.toEnd && added && i == layout.codestreamEnd) {
            // It ran to the end of the file and no longer does: its size stored.
            out += *BoxHeaderBytes(box.type, box.size - box.headerSize);
            out += Content(file, box);
        } else {
            out += file.substr(box.start, box.size);
        }
        if (i == layout.codestreamEnd && added) AppendXml(out, *blocks.xmp);
    }
    return out;
}

std::vector<Block> JxlContainer::Blocks(std::string_view file) const {
    const Layout layout = Parse(file);
    // The boxes that the wrapping of a bare codestream writes.
    if (layout.bare)
        return {{"box JXL ", kSignatureBox.substr(kBoxHeader)},
                {"box ftyp", kFileTypeBox.substr(kBoxHeader)},
                {"codestream", file}};
    std::vector<Block> blocks;
    std::size_t parts = 0;
    for (std::size_t i = 0; i < layout.boxes.size(); ++i) {
        const BoxHeader& box = layout.boxes[i];
        // Leaving the packet out makes the lists before and after a write comparable. Headers stay
        // out too, so a codestream box whose size was newly stored still matches.
        if (i == layout.xmp) continue;
        std::string name = "box " + box.type;
        if (box.type == "jxlc") name = "codestream";
        if (box.type == "jxlp") name = "codestream part " + std::to_string(++parts);
        if (box.type == "brob") name += " of " + std::string(Content(file, box).substr(0, 4));
        // A uuid box's user type with its content.
        const std::size_t from = box.ContentStart() - box.userType.size();
        blocks.push_back({name, file.substr(from, box.End() - from)});
    }
    return blocks;
}

std::optional<XmpPlace> JxlContainer::PacketPlace(std::string_view file) const {
    const Layout layout = Parse(file);
    // No place means that the packet's size is not bound: no JPEG is rebuilt, or there is no
    // packet yet.
    if (!layout.reconstruction || layout.xmp == std::string::npos) return std::nullopt;
    return XmpPlace{Packet(file, layout.boxes[layout.xmp]).size(), "the JPEG it rebuilds"};
}
