#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "block_cache.h"
#include "bmff_box.h"
#include "byte_order.h"
#include "readers.h"

namespace {

// Boxes looked at in one file: a real movie's header needs some dozens, and
// more than this means a damaged file.
constexpr int kMostBoxes = 10000;

// A box that does not read, or ends past what holds it.
struct Damaged {};

// The turning part of a transformation matrix: a point (x, y) is shown at
// (a x + c y, b x + d y), on a screen whose y axis points down.
struct Turn {
    double a = 1, b = 0, c = 0, d = 1;

    // This turn, then the other.
    Turn Then(const Turn& other) const {
        return {a * other.a + b * other.c, a * other.b + b * other.d, c * other.a + d * other.c,
                c * other.b + d * other.d};
    }
};

// The EXIF orientation of a turn: the nearest of the quarter turns and the
// mirrored ones, as players take a matrix that is none of them exactly.
int OrientationOf(const Turn& turn) {
    if (std::fabs(turn.b) + std::fabs(turn.c) > std::fabs(turn.a) + std::fabs(turn.d)) {
        // x goes to y and y to x: a quarter turn, mirrored when both keep their sign or both lose it.
        if (turn.b > 0) return turn.c < 0 ? 6 : 5;
        return turn.c > 0 ? 8 : 7;
    }
    if (turn.a >= 0) return turn.d >= 0 ? 1 : 4;
    return turn.d >= 0 ? 2 : 3;
}

// A matrix's nine numbers lead with a, b, u, c, d in 16.16 fixed point.
Turn MatrixAt(const unsigned char* matrix) {
    const auto fixed = [&](int index) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(BigEndian(matrix + 4 * index, 4))) / 65536.0;
    };
    return {fixed(0), fixed(1), fixed(3), fixed(4)};
}

// A video track as its boxes describe it.
struct Track {
    bool enabled = false;
    std::int64_t width = 0;  // as shown before the turn: 0 when the boxes give none
    std::int64_t height = 0;
    Turn turn;
};

// The boxes of a movie file, read through the block cache.
class Movie {
public:
    explicit Movie(BlockCache& file) : _file(file) {}

    // The box at offset, inside what ends at end.
    BoxHeader At(std::uint64_t offset, std::uint64_t end) {
        if (++_boxes > kMostBoxes) throw Damaged();
        std::size_t got = 0;
        const unsigned char* data = _file.At(offset, kLargestBoxHeader, got);
        if (data == nullptr) throw Damaged();
        const auto box = ParseBoxHeader(data, got, offset, end - offset);
        if (!box) throw Damaged();
        return *box;
    }

    // The first box of the type among the boxes that fill the parent's content
    // from offset on. Fewer than 8 bytes left at the end are no box: QuickTime
    // ends some lists with a 32-bit zero.
    std::optional<BoxHeader> Find(const BoxHeader& parent, std::string_view type, std::uint64_t offset = 0) {
        for (std::uint64_t at = parent.ContentStart() + offset; at < parent.End() && parent.End() - at >= 8;) {
            const BoxHeader box = At(at, parent.End());
            if (box.type == type) return box;
            at = box.End();
        }
        return std::nullopt;
    }

    // The first length bytes of a box's content.
    const unsigned char* Content(const BoxHeader& box, std::size_t length) {
        std::size_t got = 0;
        const unsigned char* data = _file.At(box.ContentStart(), length, got);
        if (box.size - box.headerSize < length || data == nullptr || got < length) throw Damaged();
        return data;
    }

    // The first moov box at the top level: in a fragmented file the one before
    // the fragments. The media data between is seeked over.
    std::optional<BoxHeader> MovieBox() {
        BoxHeader file;
        file.size = _file.FileSize();
        return Find(file, "moov");
    }

    // The movie's own matrix, which players apply after each track's.
    Turn MovieTurn(const BoxHeader& moov) {
        const auto mvhd = Find(moov, "mvhd");
        if (!mvhd) return Turn();
        const unsigned version = Content(*mvhd, 1)[0];
        const std::size_t matrix = version == 1 ? 48 : 36;
        return MatrixAt(Content(*mvhd, matrix + 36) + matrix);
    }

    // The track, if it is a video track.
    std::optional<Track> VideoTrack(const BoxHeader& trak) {
        const auto mdia = Find(trak, "mdia");
        const auto hdlr = mdia ? Find(*mdia, "hdlr") : std::nullopt;
        if (!hdlr || std::string_view(reinterpret_cast<const char*>(Content(*hdlr, 12) + 8), 4) != "vide")
            return std::nullopt;
        const auto tkhd = Find(trak, "tkhd");
        if (!tkhd) throw Damaged();
        const unsigned char* header = Content(*tkhd, 1);
        const bool wide = header[0] == 1;
        const std::size_t matrix = wide ? 52 : 40;
        header = Content(*tkhd, matrix + 44);
        Track track;
        track.enabled = (BigEndian(header + 1, 3) & 1) != 0;
        track.turn = MatrixAt(header + matrix);
        // Sizes in 16.16 fixed point, to the nearest whole pixel.
        track.width = static_cast<std::int64_t>((BigEndian(header + matrix + 36, 4) + 0x8000) >> 16);
        track.height = static_cast<std::int64_t>((BigEndian(header + matrix + 40, 4) + 0x8000) >> 16);
        if (track.width == 0 || track.height == 0) SampleEntrySize(*mdia, track);
        return track;
    }

private:
    // Where the track header gives no size: the first sample entry's, with
    // the pixel aspect of its pasp box.
    void SampleEntrySize(const BoxHeader& mdia, Track& track) {
        const auto minf = Find(mdia, "minf");
        const auto stbl = minf ? Find(*minf, "stbl") : std::nullopt;
        const auto stsd = stbl ? Find(*stbl, "stsd") : std::nullopt;
        if (!stsd) throw Damaged();
        Content(*stsd, 8);
        const BoxHeader entry = At(stsd->ContentStart() + 8, stsd->End());
        // Reserved, reference index and codec fields, then the width and height, then more to 78 bytes.
        const std::size_t kVisualFields = 78;
        const unsigned char* fields = Content(entry, kVisualFields);
        std::int64_t width = static_cast<std::int64_t>(BigEndian(fields + 24, 2));
        const std::int64_t height = static_cast<std::int64_t>(BigEndian(fields + 26, 2));
        if (const auto pasp = Find(entry, "pasp", kVisualFields)) {
            const unsigned char* spacing = Content(*pasp, 8);
            const std::uint64_t horizontal = BigEndian(spacing, 4);
            const std::uint64_t vertical = BigEndian(spacing + 4, 4);
            if (horizontal > 0 && vertical > 0)
                width = std::llround(static_cast<double>(width) * horizontal / vertical);
        }
        track.width = width;
        track.height = height;
    }

    BlockCache& _file;
    int _boxes = 0;
};

}  // namespace

// The enabled video track with a size, the first if several; a movie whose
// video tracks are all disabled, the first of those.
ImageHeaderResult ReadMovie(FileBytes& bytes) {
    std::uint64_t fileSize = 0;
    if (!bytes.FileSize(fileSize)) return CutOrDamagedVideo();
    BlockCache file(bytes, fileSize);
    Movie movie(file);
    try {
        const auto moov = movie.MovieBox();
        if (!moov) return CutOrDamagedVideo();
        const Turn movieTurn = movie.MovieTurn(*moov);
        std::optional<Track> chosen;
        for (std::uint64_t offset = 0;;) {
            const auto trak = movie.Find(*moov, "trak", offset);
            if (!trak) break;
            offset = trak->End() - moov->ContentStart();
            const auto track = movie.VideoTrack(*trak);
            if (!track || track->width == 0 || track->height == 0) continue;
            if (!chosen || (track->enabled && !chosen->enabled)) chosen = track;
            if (chosen->enabled) break;
        }
        if (!chosen) return NoVideoTrack();
        return CheckedHeader(chosen->width, chosen->height, OrientationOf(chosen->turn.Then(movieTurn)),
                             MediaKind::Video);
    } catch (const Damaged&) {
        return CutOrDamagedVideo();
    }
}
