#include "jpeg_container.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>

#include "bytes.h"

using namespace std::string_view_literals;

namespace {

const std::string_view kXmpSignature("http://ns.adobe.com/xap/1.0/\0", 29);
const std::string_view kExtendedSignature("http://ns.adobe.com/xmp/extension/\0", 35);
const std::string_view kPhotoshopSignature("Photoshop 3.0\0", 14);
const std::string_view kMpfSignature("MPF\0", 4);

// A segment's payload: what follows its marker and length.
constexpr std::size_t kMostPayload = 65533;
// Extended XMP's chunk header after its signature: GUID, full length, offset.
constexpr std::size_t kExtendedHeader = 32 + 4 + 4;

enum class Kind { Other, Xmp, ExtendedXmp, Photoshop };

struct Segment {
    std::size_t start = 0;  // its first 0xFF
    std::size_t end = 0;
    unsigned char marker = 0;
    std::size_t payload = 0;  // where its payload starts
    Kind kind = Kind::Other;
    std::string guid;  // of an extended XMP chunk
};

// A file from its start of image to its end of image, and what follows.
struct Layout {
    std::vector<Segment> segments;  // those before the first scan
    std::size_t imageData = 0;      // the first scan's marker
    std::size_t imageEnd = 0;       // after the end-of-image marker
    std::size_t mpf = std::string::npos;  // index of the MPF segment
    std::string extendedGuid;       // of the extended XMP that the XMP names
};

// The position of the next marker's code, past fill bytes, from a 0xFF at at.
std::size_t MarkerCode(std::string_view file, std::size_t at) {
    while (at < file.size() && static_cast<unsigned char>(file[at]) == 0xFF) ++at;
    if (at >= file.size()) throw EmbeddedError("ends before the end of its image (cut short?)");
    return at;
}

// Past the scans and the markers between them, to the end-of-image marker.
std::size_t ImageEnd(std::string_view file, std::size_t at) {
    for (;;) {
        if (at >= file.size()) throw EmbeddedError("ends before the end of its image (cut short?)");
        if (static_cast<unsigned char>(file[at]) != 0xFF) throw EmbeddedError("its image data is damaged");
        const std::size_t code = MarkerCode(file, at);
        const unsigned char marker = static_cast<unsigned char>(file[code]);
        if (marker == 0xD9) return code + 1;
        if (marker == 0x00) throw EmbeddedError("its image data is damaged");
        at = code + 1;
        if (marker != 0x01 && (marker < 0xD0 || marker > 0xD7)) {
            if (file.size() - at < 2) throw EmbeddedError("ends before the end of its image (cut short?)");
            const std::size_t length = Big16(file, at);
            if (length < 2 || file.size() - at < length)
                throw EmbeddedError("ends before the end of its image (cut short?)");
            at += length;
        }
        if (marker != 0xDA && (marker < 0xD0 || marker > 0xD7)) continue;
        // Entropy-coded data: a 0xFF in it is followed by 0x00, a restart
        // marker or a fill byte; anything else is the next marker.
        for (;;) {
            at = file.find('\xFF', at);
            if (at == std::string_view::npos || at + 1 >= file.size())
                throw EmbeddedError("ends before the end of its image (cut short?)");
            const unsigned char next = static_cast<unsigned char>(file[at + 1]);
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
                at += 2;
            } else if (next == 0xFF) {
                ++at;
            } else {
                break;
            }
        }
    }
}

// The GUID of the extended XMP that a packet names in xmpNote:HasExtendedXMP,
// as an attribute or an element; empty when it names none.
std::string NamedExtension(std::string_view packet) {
    constexpr std::string_view kNote = "HasExtendedXMP";
    for (std::size_t at = packet.find(kNote); at != std::string_view::npos; at = packet.find(kNote, at + 1)) {
        std::size_t value = at + kNote.size();
        while (value < packet.size() && (packet[value] == ' ' || packet[value] == '=')) ++value;
        if (value >= packet.size() || (packet[value] != '"' && packet[value] != '\'' && packet[value] != '>')) continue;
        const std::string_view guid = packet.substr(value + 1, 32);
        if (guid.size() == 32 && guid.find_first_not_of("0123456789ABCDEFabcdef") == std::string_view::npos)
            return std::string(guid);
    }
    return {};
}

Layout Parse(std::string_view file) {
    if (!StartsWith(file, "\xFF\xD8")) throw EmbeddedError("is not a JPEG file");
    Layout layout;
    std::size_t at = 2;
    for (;;) {
        if (at >= file.size()) throw EmbeddedError("ends before its image data (cut short?)");
        if (static_cast<unsigned char>(file[at]) != 0xFF) throw EmbeddedError("its segments are damaged");
        const std::size_t code = MarkerCode(file, at);
        const unsigned char marker = static_cast<unsigned char>(file[code]);
        if (marker == 0xDA) {
            layout.imageData = at;
            break;
        }
        if (marker == 0xD8 || marker == 0xD9 || marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            throw EmbeddedError("its segments are damaged");
        if (file.size() - code < 3) throw EmbeddedError("ends before its image data (cut short?)");
        const std::size_t length = Big16(file, code + 1);
        if (length < 2 || file.size() - code - 1 < length) throw EmbeddedError("ends before its image data (cut short?)");
        Segment segment;
        segment.start = at;
        segment.marker = marker;
        segment.payload = code + 3;
        segment.end = code + 1 + length;
        const std::string_view payload = file.substr(segment.payload, segment.end - segment.payload);
        if (marker == 0xE1 && StartsWith(payload, kXmpSignature)) {
            segment.kind = Kind::Xmp;
        } else if (marker == 0xE1 && StartsWith(payload, kExtendedSignature) &&
                   payload.size() >= kExtendedSignature.size() + kExtendedHeader) {
            segment.kind = Kind::ExtendedXmp;
            segment.guid = std::string(payload.substr(kExtendedSignature.size(), 32));
        } else if (marker == 0xED && StartsWith(payload, kPhotoshopSignature)) {
            segment.kind = Kind::Photoshop;
        } else if (marker == 0xE2 && StartsWith(payload, kMpfSignature) && layout.mpf == std::string::npos) {
            layout.mpf = layout.segments.size();
        }
        layout.segments.push_back(segment);
        at = segment.end;
    }
    layout.imageEnd = ImageEnd(file, layout.imageData);

    // Of the extended XMP chunks, those whose GUID the XMP packet names are its
    // extension; others are strays, kept as they are.
    std::string named;
    for (const Segment& segment : layout.segments) {
        if (segment.kind != Kind::Xmp) continue;
        named = NamedExtension(file.substr(segment.payload + kXmpSignature.size(), segment.end - segment.payload -
                                                                                     kXmpSignature.size()));
        break;
    }
    for (Segment& segment : layout.segments) {
        if (segment.kind != Kind::ExtendedXmp) continue;
        if (named.empty() || segment.guid != named)
            segment.kind = Kind::Other;
        else
            layout.extendedGuid = named;
    }
    return layout;
}

std::string_view Payload(std::string_view file, const Segment& segment) {
    return file.substr(segment.payload, segment.end - segment.payload);
}

std::string AssembleExtended(std::string_view file, const Layout& layout) {
    std::map<std::uint32_t, std::string_view> chunks;
    std::uint32_t fullLength = 0;
    bool first = true;
    for (const Segment& segment : layout.segments) {
        if (segment.kind != Kind::ExtendedXmp) continue;
        const std::string_view payload = Payload(file, segment).substr(kExtendedSignature.size() + 32);
        const std::uint32_t length = Big32(payload, 0);
        if (!first && length != fullLength) throw EmbeddedError("its extended XMP chunks disagree on its length");
        fullLength = length;
        first = false;
        if (!chunks.emplace(Big32(payload, 4), payload.substr(8)).second)
            throw EmbeddedError("its extended XMP has a chunk twice");
    }
    std::string packet;
    for (const auto& [offset, data] : chunks) {
        if (offset != packet.size()) throw EmbeddedError("its extended XMP is incomplete");
        packet += data;
    }
    if (packet.size() != fullLength) throw EmbeddedError("its extended XMP is incomplete");
    return packet;
}

void AppendSegment(std::string& out, unsigned char marker, std::string_view signature, std::string_view data) {
    out += '\xFF';
    out += static_cast<char>(marker);
    AppendBig16(out, static_cast<std::uint32_t>(2 + signature.size() + data.size()));
    out += signature;
    out += data;
}

void AppendXmp(std::string& out, const KeywordBlocks& blocks) {
    if (!blocks.xmp) {
        if (blocks.extendedXmp) throw EmbeddedError("extended XMP without its XMP packet");
        return;
    }
    if (blocks.xmp->size() > JpegContainer::kXmpLimit) throw EmbeddedError("its XMP packet is too large for JPEG");
    AppendSegment(out, 0xE1, kXmpSignature, *blocks.xmp);
    if (!blocks.extendedXmp) return;
    const std::string& extended = *blocks.extendedXmp;
    if (extended.size() > 0xFFFFFFFFu) throw EmbeddedError("its extended XMP packet is too large");
    // The chunks go by the name the packet gives them, which readers look
    // for; a packet we wrote names its extension by its MD5 digest, as the
    // standard has it, but another writer's may not, and a packet that keeps
    // its bytes keeps its extension's name too.
    std::string header = NamedExtension(*blocks.xmp);
    if (header.empty()) throw EmbeddedError("extended XMP that its XMP packet does not name");
    AppendBig32(header, static_cast<std::uint32_t>(extended.size()));
    const std::size_t chunk = kMostPayload - kExtendedSignature.size() - kExtendedHeader;
    for (std::size_t offset = 0; offset < extended.size(); offset += chunk) {
        std::string chunkHeader = header;
        AppendBig32(chunkHeader, static_cast<std::uint32_t>(offset));
        AppendSegment(out, 0xE1, std::string(kExtendedSignature) + chunkHeader,
                      std::string_view(extended).substr(offset, chunk));
    }
}

void AppendPhotoshop(std::string& out, const KeywordBlocks& blocks) {
    if (!blocks.photoshop) return;
    const std::string_view resources = *blocks.photoshop;
    const std::size_t chunk = kMostPayload - kPhotoshopSignature.size();
    std::size_t offset = 0;
    do {
        AppendSegment(out, 0xED, kPhotoshopSignature, resources.substr(offset, chunk));
        offset += chunk;
    } while (offset < resources.size());
}

std::string SegmentName(std::string_view file, const Segment& segment) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string name = std::string("segment FF") + kDigits[segment.marker >> 4] + kDigits[segment.marker & 0xF];
    if (segment.marker >= 0xE0 && segment.marker <= 0xEF) {
        std::string id;
        for (const char c : Payload(file, segment).substr(0, 32)) {
            if (c < 0x20 || c > 0x7E) break;
            id += c;
        }
        if (!id.empty()) name += " " + id;
    }
    return name;
}

// A number of the MPF index, in its byte order.
std::uint32_t MpfNumber(std::string_view tiff, bool little, std::size_t at, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t k = 0; k < size; ++k) {
        const std::size_t index = little ? at + size - 1 - k : at + k;
        value = value << 8 | static_cast<unsigned char>(tiff[index]);
    }
    return value;
}

// An MPF index: where its header is, and its entries, the first of them the
// primary image's (offset 0), whose size is that of the file's own image.
struct MpfEntry {
    std::uint32_t size = 0;
    std::uint32_t offset = 0;  // from the header
    std::size_t sizeAt = 0;    // where the size is in the file
    std::size_t offsetAt = 0;  // where the offset is
};
struct MpfIndex {
    std::size_t header = 0;
    bool little = false;
    std::vector<MpfEntry> entries;
};

std::optional<MpfIndex> ReadMpf(std::string_view file, const Layout& layout) {
    if (layout.mpf == std::string::npos) return std::nullopt;
    const Segment& segment = layout.segments[layout.mpf];
    MpfIndex index;
    index.header = segment.payload + kMpfSignature.size();
    const std::string_view tiff = file.substr(index.header, segment.end - index.header);
    if (tiff.size() < 8 || !(StartsWith(tiff, "II*\0"sv) || StartsWith(tiff, "MM\0*"sv))) return std::nullopt;
    index.little = tiff[0] == 'I';
    const std::uint32_t ifd = MpfNumber(tiff, index.little, 4, 4);
    if (ifd > tiff.size() || tiff.size() - ifd < 2) return std::nullopt;
    const std::uint32_t count = MpfNumber(tiff, index.little, ifd, 2);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t entry = ifd + 2 + 12 * std::size_t{i};
        if (entry + 12 > tiff.size()) return std::nullopt;
        if (MpfNumber(tiff, index.little, entry, 2) != 0xB002) continue;
        const std::uint32_t length = MpfNumber(tiff, index.little, entry + 4, 4);
        const std::uint32_t entries = MpfNumber(tiff, index.little, entry + 8, 4);
        if (entries > tiff.size() || tiff.size() - entries < length) return std::nullopt;
        // A rewrite changes the table's offsets: a table over the header or
        // the entries would change them too.
        const std::size_t entriesEnd = ifd + 2 + 12 * std::size_t{count} + 4;
        if (length != 0 && (entries < 8 || (entries < entriesEnd && ifd < entries + length))) return std::nullopt;
        for (std::uint32_t image = 0; image + 16 <= length; image += 16) {
            MpfEntry found;
            found.sizeAt = index.header + entries + image + 4;
            found.offsetAt = found.sizeAt + 4;
            found.size = MpfNumber(tiff, index.little, entries + image + 4, 4);
            found.offset = MpfNumber(tiff, index.little, entries + image + 8, 4);
            index.entries.push_back(found);
        }
        return index;
    }
    return std::nullopt;
}

// The fields of an MPF index that follow a rewrite: the primary image's size,
// when it is that of the file's image, and the offsets of the images after
// it, which count from the index's header and so move with what lies between
// the header and the primary image's end. In file order.
struct MpfField {
    std::size_t at = 0;
    bool primarySize = false;
    std::uint32_t value = 0;
};

std::vector<MpfField> MovingFields(const MpfIndex& index, const Layout& layout) {
    std::vector<MpfField> fields;
    for (std::size_t i = 0; i < index.entries.size(); ++i) {
        const MpfEntry& entry = index.entries[i];
        if (i == 0 && entry.offset == 0 && entry.size == layout.imageEnd)
            fields.push_back({entry.sizeAt, true, entry.size});
        if (entry.offset != 0 && index.header + entry.offset >= layout.imageEnd)
            fields.push_back({entry.offsetAt, false, entry.offset});
    }
    return fields;
}

void AddMpfBlocks(std::string_view file, const Layout& layout, std::vector<Block>& blocks) {
    const std::optional<MpfIndex> index = ReadMpf(file, layout);
    if (!index) return;
    for (std::size_t i = 0; i < index->entries.size(); ++i) {
        const MpfEntry& entry = index->entries[i];
        if (entry.offset == 0) continue;
        const std::string name = "MPF image " + std::to_string(i + 1);
        const std::size_t start = index->header + entry.offset;
        if (start > file.size() || file.size() - start < entry.size)
            blocks.push_back({name + " beyond the end of the file", {}});
        else
            blocks.push_back({name, file.substr(start, entry.size)});
    }
}

// The file's MPF fields that a rewrite changes, given where the segment went
// and the image's new end; as MovingFields lists them, by their old places.
void MoveMpfFields(std::string& out, std::string_view file, const Layout& layout, std::size_t segmentAt,
                   std::size_t imageEnd) {
    const std::optional<MpfIndex> index = ReadMpf(file, layout);
    if (!index) return;
    const std::size_t start = layout.segments[layout.mpf].start;
    const std::size_t header = segmentAt + index->header - start;
    // An image that the index finds inside the primary image may hold what
    // the rewrite changes there (the keyword segments, the index's own
    // fields) or move with it: nothing could keep it as it was.
    for (const MpfEntry& entry : index->entries)
        if (entry.offset != 0 && index->header + entry.offset < layout.imageEnd)
            throw EmbeddedError("its MPF index finds an image inside the primary image");
    // A size of the primary image that is not the image's stays as it is, and
    // must not come to be the new image's by chance: it would then read as
    // the image's, which it was not.
    if (!index->entries.empty() && index->entries[0].offset == 0 && index->entries[0].size != layout.imageEnd &&
        index->entries[0].size == imageEnd)
        throw EmbeddedError("its MPF index gives a wrong size of the primary image, which the rewrite would make right");
    for (const MpfField& field : MovingFields(*index, layout)) {
        const std::uint64_t value = field.primarySize ? imageEnd
                                                      : std::uint64_t{field.value} + (imageEnd - header) -
                                                            (layout.imageEnd - index->header);
        if (value > 0xFFFFFFFFu) throw EmbeddedError("its MPF index cannot reach its images after the rewrite");
        const std::size_t at = segmentAt + field.at - start;
        for (std::size_t k = 0; k < 4; ++k)
            out[at + (index->little ? k : 3 - k)] = static_cast<char>(value >> (8 * k) & 0xFF);
    }
}

}  // namespace

KeywordBlocks JpegContainer::Read(std::string_view file) const {
    const Layout layout = Parse(file);
    KeywordBlocks blocks;
    for (const Segment& segment : layout.segments) {
        const std::string_view payload = Payload(file, segment);
        if (segment.kind == Kind::Xmp) {
            if (blocks.xmp) throw EmbeddedError("holds two XMP packets");
            blocks.xmp = std::string(payload.substr(kXmpSignature.size()));
        } else if (segment.kind == Kind::Photoshop) {
            // Resources too large for one segment go on in the next.
            if (!blocks.photoshop) blocks.photoshop.emplace();
            *blocks.photoshop += payload.substr(kPhotoshopSignature.size());
        }
    }
    if (!layout.extendedGuid.empty()) blocks.extendedXmp = AssembleExtended(file, layout);
    return blocks;
}

std::string JpegContainer::Write(std::string_view file, const KeywordBlocks& blocks) const {
    if (blocks.iptc) throw EmbeddedError("JPEG keeps its IPTC-IIM record among the Photoshop resources");
    const Layout layout = Parse(file);
    const std::vector<Segment>& segments = layout.segments;
    // Where the old ones were, or after the leading APP0 and APP1 segments
    // (JFIF, Exif, XMP), where readers look first.
    std::size_t leading = 0;
    while (leading < segments.size() && (segments[leading].marker == 0xE0 || segments[leading].marker == 0xE1))
        ++leading;
    std::size_t xmpAt = leading, photoshopAt = leading;
    bool xmpFound = false, photoshopFound = false;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const Kind kind = segments[i].kind;
        if (kind == Kind::Other) continue;
        if (kind == Kind::Xmp && !xmpFound) {
            xmpAt = i;
            xmpFound = true;
        }
        if (kind == Kind::Photoshop && !photoshopFound) {
            photoshopAt = i;
            photoshopFound = true;
        }
    }

    std::size_t mpfAt = 0;  // where the MPF segment went
    std::string out(file.substr(0, 2));
    out.reserve(file.size() + 4096);
    for (std::size_t i = 0; i <= segments.size(); ++i) {
        if (i == xmpAt) AppendXmp(out, blocks);
        if (i == photoshopAt) AppendPhotoshop(out, blocks);
        if (i == segments.size()) break;
        if (segments[i].kind != Kind::Other) continue;
        if (i == layout.mpf) mpfAt = out.size();
        out += file.substr(segments[i].start, segments[i].end - segments[i].start);
    }
    if (layout.mpf != std::string::npos)
        MoveMpfFields(out, file, layout, mpfAt, out.size() + layout.imageEnd - layout.imageData);
    out += file.substr(layout.imageData);
    return out;
}

std::vector<Block> JpegContainer::Blocks(std::string_view file) const {
    const Layout layout = Parse(file);
    std::vector<Block> blocks;
    blocks.push_back({"start of image", file.substr(0, 2)});
    const std::optional<MpfIndex> index = ReadMpf(file, layout);
    for (std::size_t i = 0; i < layout.segments.size(); ++i) {
        const Segment& segment = layout.segments[i];
        if (segment.kind != Kind::Other) continue;
        const std::string name = SegmentName(file, segment);
        if (i != layout.mpf || !index) {
            blocks.push_back({name, file.substr(segment.start, segment.end - segment.start)});
            continue;
        }
        // The index but for the fields that move; the images' blocks below
        // prove the offsets, and the primary image's size is the image's.
        std::size_t from = segment.start;
        for (const MpfField& field : MovingFields(*index, layout)) {
            blocks.push_back({name + " up to " + (field.primarySize ? "the primary image's size, the image's"
                                                                     : "an image's offset"),
                              file.substr(from, field.at - from)});
            from = field.at + 4;
        }
        blocks.push_back({name, file.substr(from, segment.end - from)});
    }
    blocks.push_back({"image data", file.substr(layout.imageData, layout.imageEnd - layout.imageData)});
    if (layout.imageEnd < file.size()) blocks.push_back({"data after the image", file.substr(layout.imageEnd)});
    AddMpfBlocks(file, layout, blocks);
    return blocks;
}
