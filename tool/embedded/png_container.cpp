#include "png_container.h"

#include <zlib.h>

#include "bytes.h"
#include "decompress.h"

using namespace std::string_view_literals;

namespace {

const std::string_view kSignature = "\x89PNG\r\n\x1A\n"sv;
// The iTXt chunk's keyword for XMP, with its terminating NUL.
const std::string_view kXmpKeyword = "XML:com.adobe.xmp\0"sv;

struct Chunk {
    std::size_t start = 0;  // its length field
    std::size_t end = 0;    // after its CRC
    std::string_view type;
    std::string_view data;
    bool xmp = false;
};

struct Layout {
    std::vector<Chunk> chunks;  // up to IEND
    std::size_t end = 0;        // after IEND
};

Layout Parse(std::string_view file) {
    if (!StartsWith(file, kSignature)) throw EmbeddedError("is not a PNG file");
    Layout layout;
    std::size_t at = kSignature.size();
    for (;;) {
        if (file.size() - at < 12) throw EmbeddedError("ends before its last chunk (cut short?)");
        Chunk chunk;
        chunk.start = at;
        const std::uint32_t length = Big32(file, at);
        if (length > 0x7FFFFFFFu || file.size() - at - 12 < length)
            throw EmbeddedError("ends before its last chunk (cut short?)");
        chunk.type = file.substr(at + 4, 4);
        chunk.data = file.substr(at + 8, length);
        chunk.end = at + 12 + length;
        chunk.xmp = chunk.type == "iTXt" && StartsWith(chunk.data, kXmpKeyword);
        if (layout.chunks.empty() && chunk.type != "IHDR") throw EmbeddedError("does not start with its header chunk");
        layout.chunks.push_back(chunk);
        at = chunk.end;
        if (chunk.type == "IEND") break;
    }
    layout.end = at;
    return layout;
}

// The text of an XMP iTXt chunk: after the keyword, the compression flag and
// method, an empty language tag and translated keyword.
std::string XmpText(std::string_view data) {
    std::size_t at = kXmpKeyword.size();
    if (data.size() - at < 2) throw EmbeddedError("its XMP chunk is damaged");
    const char compressed = data[at];
    const char method = data[at + 1];
    at += 2;
    for (int field = 0; field < 2; ++field) {
        const std::size_t nul = data.find('\0', at);
        if (nul == std::string_view::npos) throw EmbeddedError("its XMP chunk is damaged");
        at = nul + 1;
    }
    const std::string_view text = data.substr(at);
    if (compressed == 0) return std::string(text);
    if (compressed != 1 || method != 0) throw EmbeddedError("its XMP chunk is damaged");
    // Bytes after the stream's end are ignored.
    std::optional<Decompressed> packet = Decompress(text, Compression::Zlib);
    if (!packet) throw EmbeddedError("its XMP chunk is damaged");
    return std::move(packet->bytes);
}

void AppendChunk(std::string& out, std::string_view type, std::string_view data) {
    AppendBig32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t crcStart = out.size();
    out += type;
    out += data;
    const uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(out.data() + crcStart),
                            static_cast<uInt>(out.size() - crcStart));
    AppendBig32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

KeywordBlocks PngContainer::Read(std::string_view file) const {
    KeywordBlocks blocks;
    for (const Chunk& chunk : Parse(file).chunks) {
        if (!chunk.xmp) continue;
        if (blocks.xmp) throw EmbeddedError("holds two XMP packets");
        blocks.xmp = XmpText(chunk.data);
    }
    return blocks;
}

std::string PngContainer::Write(std::string_view file, const KeywordBlocks& blocks) const {
    if (blocks.photoshop || blocks.iptc || blocks.extendedXmp) throw EmbeddedError("PNG holds XMP alone");
    if (blocks.xmp && blocks.xmp->size() > 0x7FFFFFFFu - 64) throw EmbeddedError("its XMP packet is too large");
    const Layout layout = Parse(file);
    // Where the old packet was, when that is before the image data; else right before it.
    std::size_t at = layout.chunks.size();
    for (std::size_t i = 0; i < layout.chunks.size() && at == layout.chunks.size(); ++i)
        if (layout.chunks[i].type == "IDAT" || layout.chunks[i].type == "IEND" || layout.chunks[i].xmp) at = i;
    std::string out(kSignature);
    out.reserve(file.size() + (blocks.xmp ? blocks.xmp->size() + 64 : 0));
    for (std::size_t i = 0; i < layout.chunks.size(); ++i) {
        if (i == at && blocks.xmp)
            AppendChunk(out, "iTXt", std::string(kXmpKeyword) + std::string("\0\0\0\0", 4) + *blocks.xmp);
        const Chunk& chunk = layout.chunks[i];
        if (!chunk.xmp) out += file.substr(chunk.start, chunk.end - chunk.start);
    }
    out += file.substr(layout.end);
    return out;
}

std::vector<Block> PngContainer::Blocks(std::string_view file) const {
    const Layout layout = Parse(file);
    std::vector<Block> blocks;
    blocks.push_back({"signature", file.substr(0, kSignature.size())});
    for (const Chunk& chunk : layout.chunks)
        if (!chunk.xmp) blocks.push_back({"chunk " + std::string(chunk.type), file.substr(chunk.start, chunk.end - chunk.start)});
    if (layout.end < file.size()) blocks.push_back({"data after the image", file.substr(layout.end)});
    return blocks;
}
