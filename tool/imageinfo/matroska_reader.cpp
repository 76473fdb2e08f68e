#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "block_cache.h"
#include "byte_order.h"
#include "readers.h"

namespace {

// The few elements read, by their IDs (the marker bits kept).
enum : std::uint32_t {
    kEbml = 0x1A45DFA3,
    kDocType = 0x4282,
    kSegment = 0x18538067,
    kSeekHead = 0x114D9B74,
    kSeek = 0x4DBB,
    kSeekId = 0x53AB,
    kSeekPosition = 0x53AC,
    kCluster = 0x1F43B675,
    kTracks = 0x1654AE6B,
    kTrackEntry = 0xAE,
    kTrackType = 0x83,
    kFlagEnabled = 0xB9,
    kVideo = 0xE0,
    kPixelWidth = 0xB0,
    kPixelHeight = 0xBA,
    kPixelCropBottom = 0x54AA,
    kPixelCropTop = 0x54BB,
    kPixelCropLeft = 0x54CC,
    kPixelCropRight = 0x54DD,
    kDisplayWidth = 0x54B0,
    kDisplayHeight = 0x54BA,
    kDisplayUnit = 0x54B2,
};

constexpr std::uint64_t kVideoTrack = 1;
constexpr std::uint64_t kPixels = 0, kUnknownUnit = 4;

// Elements looked at in one file: a real file's header needs some dozens, a
// walk through clusters of unknown size some per frame; more than this means
// a damaged file.
constexpr int kMostElements = 1 << 20;

// An element that does not read, or ends past what holds it.
struct Damaged {};

struct Element {
    std::uint32_t id = 0;
    std::uint64_t start = 0;
    std::uint64_t dataStart = 0;
    std::uint64_t size = 0;
    bool unknownSize = false;

    std::uint64_t End() const { return dataStart + size; }
};

// A video track's numbers; absent ones stay as they are.
struct Track {
    bool video = false;
    bool enabled = true;
    std::uint64_t pixelWidth = 0, pixelHeight = 0;
    std::uint64_t cropTop = 0, cropBottom = 0, cropLeft = 0, cropRight = 0;
    std::optional<std::uint64_t> displayWidth, displayHeight;
    std::uint64_t displayUnit = kPixels;
};

// The elements of a Matroska or WebM file, read through the block cache.
class Matroska {
public:
    explicit Matroska(BlockCache& file) : _file(file) {}

    // The element at offset, inside what ends at end. One of unknown size
    // runs to that end.
    Element At(std::uint64_t offset, std::uint64_t end) {
        Element element = Header(offset, end);
        if (element.unknownSize)
            element.size = end - element.dataStart;
        else if (element.size > end - element.dataStart)
            throw Damaged();
        return element;
    }

    // The element at offset as its header gives it, its size not checked.
    Element Header(std::uint64_t offset, std::uint64_t end) {
        if (++_elements > kMostElements || offset >= end) throw Damaged();
        std::size_t got = 0;
        const unsigned char* data = _file.At(offset, 12, got);
        if (data == nullptr) throw Damaged();
        got = static_cast<std::size_t>(std::min<std::uint64_t>(got, end - offset));
        Element element;
        element.start = offset;
        std::size_t idLength = 0, sizeLength = 0;
        std::uint64_t id = 0;
        if (!Number(data, got, 4, idLength, id) ||
            !Number(data + idLength, got - idLength, 8, sizeLength, element.size))
            throw Damaged();
        // The ID keeps its length marker; the size loses it.
        element.id = static_cast<std::uint32_t>(id);
        element.size &= ~(std::uint64_t{1} << (7 * sizeLength));
        element.unknownSize = element.size == (std::uint64_t{1} << (7 * sizeLength)) - 1;
        element.dataStart = offset + idLength + sizeLength;
        return element;
    }

    // Calls visit for each child of the element, in order.
    template <class Visit>
    void Children(const Element& parent, Visit visit) {
        for (std::uint64_t at = parent.dataStart; at < parent.End();) {
            const Element child = At(at, parent.End());
            if (child.unknownSize) throw Damaged();
            visit(child);
            at = child.End();
        }
    }

    // An unsigned number's element; an empty one is 0.
    std::uint64_t Unsigned(const Element& element) {
        if (element.size > 8) throw Damaged();
        return element.size == 0 ? 0 : BigEndian(Data(element), static_cast<int>(element.size));
    }

    // A string's element, without the zero bytes that may pad it.
    std::string String(const Element& element) {
        if (element.size == 0 || element.size > BlockCache::kBlockSize) return {};
        const std::string text(reinterpret_cast<const char*>(Data(element)), static_cast<std::size_t>(element.size));
        return text.substr(0, text.find('\0'));
    }

private:
    const unsigned char* Data(const Element& element) {
        std::size_t got = 0;
        const unsigned char* data = _file.At(element.dataStart, static_cast<std::size_t>(element.size), got);
        if (data == nullptr || got < element.size) throw Damaged();
        return data;
    }

    // A variable-length number of at most most bytes, its marker bit kept.
    static bool Number(const unsigned char* data, std::size_t available, std::size_t most, std::size_t& length,
                       std::uint64_t& value) {
        if (available == 0 || data[0] == 0) return false;
        length = 1;
        while (!(data[0] & (0x80 >> (length - 1)))) ++length;
        if (length > most || length > available) return false;
        value = BigEndian(data, static_cast<int>(length));
        return true;
    }

    BlockCache& _file;
    int _elements = 0;
};

Track ReadTrack(Matroska& file, const Element& entry) {
    Track track;
    file.Children(entry, [&](const Element& element) {
        if (element.id == kTrackType) track.video = file.Unsigned(element) == kVideoTrack;
        if (element.id == kFlagEnabled) track.enabled = file.Unsigned(element) != 0;
        if (element.id != kVideo) return;
        file.Children(element, [&](const Element& field) {
            switch (field.id) {
            case kPixelWidth: track.pixelWidth = file.Unsigned(field); break;
            case kPixelHeight: track.pixelHeight = file.Unsigned(field); break;
            case kPixelCropTop: track.cropTop = file.Unsigned(field); break;
            case kPixelCropBottom: track.cropBottom = file.Unsigned(field); break;
            case kPixelCropLeft: track.cropLeft = file.Unsigned(field); break;
            case kPixelCropRight: track.cropRight = file.Unsigned(field); break;
            case kDisplayWidth: track.displayWidth = file.Unsigned(field); break;
            case kDisplayHeight: track.displayHeight = file.Unsigned(field); break;
            case kDisplayUnit: track.displayUnit = file.Unsigned(field); break;
            }
        });
    });
    return track;
}

// No real side comes near this; larger numbers are kept from overflowing
// what is worked out of them, and still give an impossible size.
std::int64_t Side(std::uint64_t value) { return static_cast<std::int64_t>(std::min<std::uint64_t>(value, 1ull << 40)); }

// The picture less its crop, then as the display size says: in pixels that
// size, in centimetres, inches or as an aspect ratio only the ratio, at the
// cropped height. An absent display side in pixels is the cropped one.
ImageHeaderResult DisplaySize(const Track& track) {
    const std::int64_t width = Side(track.pixelWidth) - Side(track.cropLeft) - Side(track.cropRight);
    const std::int64_t height = Side(track.pixelHeight) - Side(track.cropTop) - Side(track.cropBottom);
    if (track.pixelWidth == 0 || track.pixelHeight == 0 || width <= 0 || height <= 0)
        return CheckedHeader(width, height, 1, MediaKind::Video);
    if (track.displayUnit == kPixels)
        return CheckedHeader(track.displayWidth ? Side(*track.displayWidth) : width,
                             track.displayHeight ? Side(*track.displayHeight) : height, 1, MediaKind::Video);
    if (track.displayUnit < kUnknownUnit && track.displayWidth && track.displayHeight) {
        if (*track.displayHeight == 0) return CheckedHeader(0, height, 1, MediaKind::Video);
        const double ratio = static_cast<double>(*track.displayWidth) / static_cast<double>(*track.displayHeight);
        return CheckedHeader(std::llround(std::min(height * ratio, 1e15)), height, 1, MediaKind::Video);
    }
    return CheckedHeader(width, height, 1, MediaKind::Video);
}

// The first enabled video track, or the first video track when none is enabled.
ImageHeaderResult ReadTracks(Matroska& file, const Element& tracks) {
    if (tracks.unknownSize) throw Damaged();
    std::optional<Track> chosen;
    file.Children(tracks, [&](const Element& element) {
        if (element.id != kTrackEntry || (chosen && chosen->enabled)) return;
        const Track track = ReadTrack(file, element);
        if (track.video && (!chosen || track.enabled)) chosen = track;
    });
    return chosen ? DisplaySize(*chosen) : NoVideoTrack();
}

// Where a seek head says the Tracks element is.
std::optional<std::uint64_t> TracksPosition(Matroska& file, const Element& seekHead, std::uint64_t segmentStart) {
    std::optional<std::uint64_t> position;
    file.Children(seekHead, [&](const Element& seek) {
        if (seek.id != kSeek || position) return;
        bool tracks = false;
        std::optional<std::uint64_t> at;
        file.Children(seek, [&](const Element& field) {
            if (field.id == kSeekId) tracks = field.size <= 4 && file.Unsigned(field) == kTracks;
            if (field.id == kSeekPosition) at = file.Unsigned(field);
        });
        if (tracks && at && *at <= std::numeric_limits<std::uint64_t>::max() - segmentStart)
            position = segmentStart + *at;
    });
    return position;
}

}  // namespace

// The EBML header names the document type; the Segment's Tracks are found
// by its seek head, or else by a walk over the elements before them, clusters
// seeked over by their size. A cluster of unknown size, as live recordings
// write them, is walked through, its blocks seeked over.
ImageHeaderResult ReadMatroska(FileBytes& bytes) {
    std::uint64_t fileSize = 0;
    if (!bytes.FileSize(fileSize)) return UnreadableHeader();
    BlockCache cache(bytes, fileSize);
    Matroska file(cache);
    std::uint64_t headerEnd = 0;
    try {
        const Element ebml = file.At(0, fileSize);
        if (ebml.id != kEbml || ebml.unknownSize) return UnreadableHeader();
        std::string docType = "matroska";
        file.Children(ebml, [&](const Element& element) {
            if (element.id == kDocType) docType = file.String(element);
        });
        if (docType != "matroska" && docType != "webm") return UnreadableHeader();
        headerEnd = ebml.End();
    } catch (const Damaged&) {
        return UnreadableHeader();
    }
    try {
        // A segment that ends past the end of a cut file is read as far as it goes.
        Element segment = file.Header(headerEnd, fileSize);
        while (segment.id != kSegment) segment = file.Header(file.At(segment.start, fileSize).End(), fileSize);
        segment.size = std::min(segment.size, fileSize - segment.dataStart);
        bool sought = false;
        for (std::uint64_t at = segment.dataStart; at < segment.End();) {
            const Element element = file.At(at, segment.End());
            if (element.id == kTracks) return ReadTracks(file, element);
            if (element.id == kSeekHead && !sought) {
                sought = true;
                const auto position = TracksPosition(file, element, segment.dataStart);
                if (position && *position >= element.End() && *position < segment.End()) {
                    // A seek head left behind by an editor may point anywhere: then the walk goes on.
                    std::optional<Element> tracks;
                    try {
                        tracks = file.At(*position, segment.End());
                    } catch (const Damaged&) {
                    }
                    if (tracks && tracks->id == kTracks) return ReadTracks(file, *tracks);
                }
            }
            if (element.unknownSize && element.id != kCluster) throw Damaged();
            at = element.unknownSize ? element.dataStart : element.End();
        }
        return CutOrDamagedVideo();
    } catch (const Damaged&) {
        return CutOrDamagedVideo();
    }
}
