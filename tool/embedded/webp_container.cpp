#include "webp_container.h"

#include <cstdio>

#include "bytes.h"

namespace {

constexpr unsigned char kXmpFlag = 0x04;
constexpr unsigned char kAlphaFlag = 0x10;

struct Chunk {
    std::size_t start = 0;  // its four-character code
    std::size_t end = 0;    // after its padding
    std::string_view type;
    std::string_view data;
};

struct Layout {
    std::vector<Chunk> chunks;
    std::size_t end = 0;    // of the RIFF form
    bool extended = false;  // VP8X first
    std::size_t xmp = std::string::npos;  // index of the XMP chunk
};

Layout Parse(std::string_view file) {
    if (file.size() < 12 || !StartsWith(file, "RIFF") || file.substr(8, 4) != "WEBP")
        throw EmbeddedError("is not a WebP file");
    Layout layout;
    const std::uint32_t size = Little32(file, 4);
    if (size < 4 || file.size() - 8 < size) throw EmbeddedError("ends before its last chunk (cut short?)");
    layout.end = 8 + std::size_t{size};
    std::size_t at = 12;
    while (at < layout.end) {
        if (layout.end - at < 8) throw EmbeddedError("its chunks are damaged");
        Chunk chunk;
        chunk.start = at;
        chunk.type = file.substr(at, 4);
        const std::uint32_t length = Little32(file, at + 4);
        if (layout.end - at - 8 < length) throw EmbeddedError("ends before its last chunk (cut short?)");
        chunk.data = file.substr(at + 8, length);
        chunk.end = at + 8 + length + (length % 2);
        if (chunk.end > layout.end) throw EmbeddedError("ends before its last chunk (cut short?)");
        if (chunk.type == "XMP ") {
            if (layout.xmp != std::string::npos) throw EmbeddedError("holds two XMP packets");
            layout.xmp = layout.chunks.size();
        }
        layout.chunks.push_back(chunk);
        at = chunk.end;
    }
    if (layout.chunks.empty()) throw EmbeddedError("holds no image");
    const std::string_view first = layout.chunks.front().type;
    layout.extended = first == "VP8X";
    if (layout.extended && layout.chunks.front().data.size() < 10) throw EmbeddedError("its VP8X chunk is damaged");
    if (!layout.extended && (layout.chunks.size() != 1 || (first != "VP8 " && first != "VP8L")))
        throw EmbeddedError("is neither a simple nor an extended WebP file");
    return layout;
}

// What the VP8X chunk of the file says or, for the simple format, would say:
// its flags but the XMP flag, its reserved bytes and the canvas size.
struct Canvas {
    unsigned flags = 0;
    std::uint32_t reserved = 0;
    std::uint32_t width = 0;  // less one, as VP8X holds it
    std::uint32_t height = 0;
};

std::uint32_t Little24(std::string_view bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16;
}

Canvas CanvasOf(const Layout& layout) {
    const Chunk& first = layout.chunks.front();
    const std::string_view data = first.data;
    Canvas canvas;
    if (layout.extended) {
        canvas.flags = static_cast<unsigned char>(data[0]) & ~kXmpFlag;
        canvas.reserved = Little24(data, 1);
        canvas.width = Little24(data, 4);
        canvas.height = Little24(data, 7);
    } else if (first.type == "VP8 ") {
        // A key frame: its tag, the start code, then 14 bits of width and of height.
        if (data.size() < 10 || data.substr(3, 3) != "\x9D\x01\x2A") throw EmbeddedError("its VP8 bitstream is damaged");
        canvas.width = (Little32(data, 6) & 0x3FFF) - 1;
        canvas.height = (Little32(data, 6) >> 16 & 0x3FFF) - 1;
    } else {
        // The signature, then 14 bits of width less one, of height less one, the alpha hint.
        if (data.size() < 5 || static_cast<unsigned char>(data[0]) != 0x2F)
            throw EmbeddedError("its VP8L bitstream is damaged");
        const std::uint32_t bits = Little32(data, 1);
        canvas.width = bits & 0x3FFF;
        canvas.height = bits >> 14 & 0x3FFF;
        if (bits >> 28 & 1) canvas.flags |= kAlphaFlag;
    }
    if (canvas.width >= 0xFFFFFF || canvas.height >= 0xFFFFFF) throw EmbeddedError("its bitstream gives no size");
    return canvas;
}

void AppendChunk(std::string& out, std::string_view type, std::string_view data) {
    out += type;
    AppendLittle32(out, static_cast<std::uint32_t>(data.size()));
    out += data;
    if (data.size() % 2) out += '\0';
}

void AppendLittle24(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 3; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

}  // namespace

KeywordBlocks WebpContainer::Read(std::string_view file) const {
    const Layout layout = Parse(file);
    KeywordBlocks blocks;
    if (layout.xmp != std::string::npos) blocks.xmp = std::string(layout.chunks[layout.xmp].data);
    return blocks;
}

std::string WebpContainer::Write(std::string_view file, const KeywordBlocks& blocks) const {
    if (blocks.photoshop || blocks.iptc || blocks.extendedXmp) throw EmbeddedError("WebP holds XMP alone");
    if (blocks.xmp && blocks.xmp->size() > 0xFFFFFFF0u - file.size()) throw EmbeddedError("its XMP packet is too large");
    const Layout layout = Parse(file);
    if (!layout.extended && !blocks.xmp) return std::string(file);
    const Canvas canvas = CanvasOf(layout);
    std::string vp8x(1, static_cast<char>(canvas.flags | (blocks.xmp ? kXmpFlag : 0)));
    AppendLittle24(vp8x, canvas.reserved);
    AppendLittle24(vp8x, canvas.width);
    AppendLittle24(vp8x, canvas.height);
    if (layout.extended) vp8x += layout.chunks.front().data.substr(10);

    std::string out = "RIFF....WEBP";
    out.reserve(file.size() + 64 + (blocks.xmp ? blocks.xmp->size() : 0));
    AppendChunk(out, "VP8X", vp8x);
    for (std::size_t i = layout.extended ? 1 : 0; i < layout.chunks.size(); ++i) {
        const Chunk& chunk = layout.chunks[i];
        if (i == layout.xmp) {
            if (blocks.xmp) AppendChunk(out, "XMP ", *blocks.xmp);
            continue;
        }
        out += file.substr(chunk.start, chunk.end - chunk.start);
    }
    if (blocks.xmp && layout.xmp == std::string::npos) AppendChunk(out, "XMP ", *blocks.xmp);
    std::string size;
    AppendLittle32(size, static_cast<std::uint32_t>(out.size() - 8));
    out.replace(4, 4, size);
    out += file.substr(layout.end);
    return out;
}

std::vector<Block> WebpContainer::Blocks(std::string_view file) const {
    const Layout layout = Parse(file);
    const Canvas canvas = CanvasOf(layout);
    char described[96];
    std::snprintf(described, sizeof described, "canvas %ux%u, flags %02X, reserved %06X (the XMP flag aside)",
                  canvas.width + 1, canvas.height + 1, canvas.flags, canvas.reserved);
    std::vector<Block> blocks;
    blocks.push_back({described, {}});
    for (std::size_t i = 0; i < layout.chunks.size(); ++i) {
        const Chunk& chunk = layout.chunks[i];
        if (i == layout.xmp) continue;
        if (i == 0 && layout.extended) {
            if (chunk.data.size() > 10) blocks.push_back({"chunk VP8X beyond its first ten bytes", chunk.data.substr(10)});
            continue;
        }
        blocks.push_back({"chunk " + std::string(chunk.type), file.substr(chunk.start, chunk.end - chunk.start)});
    }
    if (layout.end < file.size()) blocks.push_back({"data after the image", file.substr(layout.end)});
    return blocks;
}
