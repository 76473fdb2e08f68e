// The video readers on files built here box by box and element by element:
// what ffmpeg does not write (mirroring matrices, sizes only in the sample
// entry, crops, display units, seek heads past clusters) and damage.
// tool/tests/corpus_test.py checks the files ffmpeg writes against ffprobe.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tool/imageinfo/image_header.h"

using namespace std::string_literals;

namespace {

// Big-endian, the order both MP4 boxes and EBML use. Bits above the given width are dropped:
// Big(0x200, 4) gives 00 00 02 00.
std::string Big(std::uint64_t value, int bytes) {
    std::string out;
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out += static_cast<char>(value >> shift & 0xFF);
    return out;
}

// The size counts its own four bytes and the four of the type, so an empty box has size 8. The
// type must be four characters long.
std::string Box(const std::string& type, const std::string& content) {
    return Big(8 + content.size(), 4) + type + content;
}

// A matrix of a, b, c, d (whole numbers, in 16.16 fixed point).
std::string Matrix(int a, int b, int c, int d) {
    // The cast keeps the two's complement bits of negative entries: -1 becomes FF FF 00 00.
    const auto fixed = [](int v) { return Big(static_cast<std::uint32_t>(v * 65536), 4); };
    // Nine values in 36 bytes, stored row by row. The third column is 0, 0 and 1, and that 1 is in
    // 2.30 fixed point, hence 0x40000000 and not 0x10000.
    return fixed(a) + fixed(b) + Big(0, 4) + fixed(c) + fixed(d) + Big(0, 4) + Big(0, 8) + Big(0x40000000, 4);
}

// The defaults describe an enabled, unturned 640x480 video track, so a test sets only what it is
// about.
struct TrackBox {
    std::string handler = "vide";
    std::uint32_t flags = 3;  // enabled, in the movie
    std::uint32_t width = 640, height = 480;
    std::string matrix = Matrix(1, 0, 0, 1);
    std::string sampleEntry = "";  // the stsd's first entry; none when empty
};

std::string Trak(const TrackBox& t) {
    // A version 0 header: 4 bytes of version and flags, 36 zero bytes, the matrix, then width and
    // height in 16.16 fixed point (640 is 0x02800000). That makes 84 bytes of content, a number
    // the damage test counts on.
    const std::string tkhd = Box("tkhd", Big(t.flags, 4) + std::string(36, '\0') + t.matrix +
                                             Big(std::uint64_t{t.width} << 16, 4) +
                                             Big(std::uint64_t{t.height} << 16, 4));
    const std::string hdlr = Box("hdlr", Big(0, 4) + Big(0, 4) + t.handler + std::string(12, '\0') + "Handler\0"s);
    std::string minf;
    if (!t.sampleEntry.empty())
        minf = Box("minf", Box("stbl", Box("stsd", Big(0, 4) + Big(1, 4) + t.sampleEntry)));
    // The track header comes first; the damage test cuts it off the front and keeps the rest.
    return Box("trak", tkhd + Box("mdia", Box("mdhd", std::string(24, '\0')) + hdlr + minf));
}

// A visual sample entry of the coded size, with a pasp box when given.
std::string VisualEntry(int width, int height, int hSpacing = 0, int vSpacing = 0) {
    // The entry's fixed fields take 78 bytes, with the coded size at bytes 24 to 27. Child boxes
    // such as pasp are read from behind them, so the zero runs must keep their lengths.
    const std::string fields = std::string(6, '\0') + Big(1, 2) + std::string(16, '\0') + Big(width, 2) +
                               Big(height, 2) + std::string(50, '\0');
    return Box("avc1", fields + (hSpacing ? Box("pasp", Big(hSpacing, 4) + Big(vSpacing, 4)) : ""));
}

// The matrix starts 36 bytes into the content, where a version 0 movie header has it.
std::string Mvhd(const std::string& matrix) {
    return Box("mvhd", Big(0, 4) + std::string(32, '\0') + matrix + std::string(28, '\0'));
}

std::string Moov(const std::vector<TrackBox>& tracks, const std::string& movieMatrix = Matrix(1, 0, 0, 1)) {
    std::string content = Mvhd(movieMatrix);
    for (const TrackBox& t : tracks) content += Trak(t);
    return Box("moov", content);
}

const std::string kFileType = Box("ftyp", "isom"s + Big(0x200, 4) + "isomiso2avc1mp41");

// moov after the media data, as ffmpeg writes by default.
std::string Mp4(const std::vector<TrackBox>& tracks, const std::string& movieMatrix = Matrix(1, 0, 0, 1)) {
    return kFileType + Box("mdat", std::string(100, 'x')) + Moov(tracks, movieMatrix);
}

struct Read {
    int width = 0, height = 0, orientation = 0;
    std::string error;
};

// On an error the sizes and the orientation stay 0 and only the text is set; an empty text means
// the header was read.
Read ReadOf(const std::string& file) {
    const ImageHeaderResult result = ReadImageHeaderInMemory(file);
    Read read;
    if (!result.header) {
        read.error = result.error;
        return read;
    }
    EXPECT_EQ(result.header->kind, MediaKind::Video);
    read.width = result.header->stored.width;
    read.height = result.header->stored.height;
    read.orientation = result.header->orientation;
    return read;
}

// A macro, so that a failure is reported at the test's own line. The last argument is left without
// parentheses on purpose of its use: it may be a chain such as c.a << " " << c.b, which then
// streams into the assertion. The file is read once.
#define EXPECT_READ(file, w, h, o, what)                                  \
    do {                                                                  \
        const Read r = ReadOf(file);                                      \
        EXPECT_EQ(r.error, "") << what;                                   \
        EXPECT_EQ(r.width, w) << what;                                    \
        EXPECT_EQ(r.height, h) << what;                                   \
        EXPECT_EQ(r.orientation, o) << what;                              \
    } while (false)

TEST(MovieHeader, MatricesAsOrientations) {
    const struct {
        int a, b, c, d;
        int orientation;
    } cases[] = {
        {1, 0, 0, 1, 1},   {-1, 0, 0, 1, 2},  {-1, 0, 0, -1, 3}, {1, 0, 0, -1, 4},
        {0, 1, 1, 0, 5},   {0, 1, -1, 0, 6},  {0, -1, -1, 0, 7}, {0, -1, 1, 0, 8},
        {2, 0, 0, 2, 1},   {0, 3, -3, 0, 6},  // scaled: only the turn counts
    };
    for (const auto& c : cases) {
        TrackBox track;
        track.matrix = Matrix(c.a, c.b, c.c, c.d);
        // The size stays 640x480 for quarter turns too: it is the stored size, and the orientation
        // alone tells of the turn.
        EXPECT_READ(Mp4({track}), 640, 480, c.orientation, c.a << " " << c.b << " " << c.c << " " << c.d);
    }
    // The movie's matrix comes after the track's: a quarter turn each is a half turn.
    TrackBox quarter;
    quarter.matrix = Matrix(0, 1, -1, 0);
    EXPECT_READ(Mp4({quarter}, Matrix(0, 1, -1, 0)), 640, 480, 3, "two quarter turns");
    // Only this check depends on the order. The track's turn takes (x, y) to (-y, x) and the
    // mirroring then gives (y, x), orientation 5; mirrored first, the point would end at (-y, -x),
    // orientation 7.
    EXPECT_READ(Mp4({quarter}, Matrix(-1, 0, 0, 1)), 640, 480, 5, "turned, then mirrored: transposed");
}

TEST(MovieHeader, TheTrackShown) {
    TrackBox audio;
    audio.handler = "soun";
    audio.width = audio.height = 0;
    TrackBox disabled;
    // Bit 0 of the flags means enabled; 2 leaves the track in the movie but not enabled.
    disabled.flags = 2;
    disabled.width = 100;
    disabled.height = 200;
    TrackBox landscape;
    landscape.width = 1920;
    landscape.height = 1080;
    // Neither the track header nor the sample entry gives this one a size, so a later track has to
    // be taken.
    TrackBox sizeless = landscape;
    sizeless.width = sizeless.height = 0;
    sizeless.sampleEntry = VisualEntry(0, 0);
    TrackBox anamorphic = sizeless;
    // The track header still says 0x0, so the size comes from the sample entry: 1440 * 4 / 3 =
    // 1920 wide, 1080 high.
    anamorphic.sampleEntry = VisualEntry(1440, 1080, 4, 3);
    TrackBox square = sizeless;
    square.sampleEntry = VisualEntry(720, 576);
    EXPECT_READ(Mp4({audio, landscape}), 1920, 1080, 1, "the audio track before it");
    EXPECT_READ(Mp4({disabled, landscape}), 1920, 1080, 1, "a disabled video track before it");
    // An enabled track is preferred, not required: a disabled one is used when there is no other.
    EXPECT_READ(Mp4({disabled}), 100, 200, 1, "only a disabled one");
    EXPECT_READ(Mp4({sizeless, landscape}), 1920, 1080, 1, "one of no size before it");
    EXPECT_READ(Mp4({anamorphic}), 1920, 1080, 1, "the sample entry with its pixel aspect");
    EXPECT_READ(Mp4({square}), 720, 576, 1, "the sample entry without pasp");
    EXPECT_EQ(ReadOf(Mp4({audio})).error, "a media file with no video track (audio only)");
    EXPECT_EQ(ReadOf(Mp4({})).error, "a media file with no video track (audio only)");
}

TEST(MovieHeader, TheMovieBoxWhereverItIs) {
    TrackBox track;
    const std::string moov = Moov({track});
    // A size field of 1 says that the real size follows the type in eight bytes. It counts the 16
    // bytes of this longer header as well, 66 in all.
    const std::string large = "\0\0\0\1mdat"s + Big(16 + 50, 8) + std::string(50, 'x');
    EXPECT_READ(kFileType + large + moov, 640, 480, 1, "after a 64-bit mdat");
    // A size field of 0 means that the box runs to the end of the file.
    EXPECT_READ(kFileType + moov + "\0\0\0\0mdat"s + std::string(50, 'x'), 640, 480, 1, "before an mdat to the end");
    // QuickTime of old: no ftyp.
    EXPECT_READ(Box("wide", "") + Box("mdat", "xx") + moov, 640, 480, 1, "without ftyp");
    // QuickTime lists may end in a 32-bit zero.
    const std::string padded = Box("moov", moov.substr(8) + Big(0, 4));
    EXPECT_READ(kFileType + padded, 640, 480, 1, "a moov ending in four zero bytes");
    // Fragments after the first moov are not read.
    EXPECT_READ(kFileType + moov + Box("moof", "garbage") + "\xFF\xFF\xFF\xFFmdat"s, 640, 480, 1, "fragmented");
}

TEST(MovieHeader, DamageIsAnError) {
    TrackBox track;
    const std::string file = Mp4({track});
    const std::string moov = Moov({track});
    // Four bytes before the type, where the box's size field starts.
    const std::size_t trak = file.find("trak") - 4;
    std::string overrun = file;
    // Raises the lowest byte of the size from 180 to 181, so there is no carry to look after. The
    // trak is the last box in moov and so reaches one byte beyond it.
    overrun[trak + 3] = static_cast<char>(overrun[trak + 3] + 1);  // the trak one byte past moov
    // The track header gets 24 bytes of content instead of 84. The substr skips the trak's own
    // header (8), the old track header's (8) and its content (84), so the mdia behind it stays
    // whole and only the track header is at fault.
    std::string tkhdCut = kFileType + Box("moov", Mvhd(Matrix(1, 0, 0, 1)) +
                                                      Box("trak", Box("tkhd", Big(3, 4) + std::string(20, '\0')) +
                                                                      Trak(track).substr(8 + 8 + 84)));
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"cut inside mdat", file.substr(0, kFileType.size() + 50)},
        {"cut inside moov", file.substr(0, file.size() - 20)},
        {"no moov", kFileType + Box("mdat", "xx")},
        {"a trak past the end of moov", overrun},
        {"a track header too short", tkhdCut},
        {"a size below its header", kFileType + "\0\0\0\4free"s + moov},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadOf(c.file).error, "a video file cut short or damaged") << c.what;
    // HEIF brands are an image, not a movie, whatever boxes follow.
    EXPECT_EQ(ReadOf(Box("ftyp", "isom"s + Big(0, 4) + "isommif1") + moov).error,
              "not an image of a supported format, or its header is cut short or damaged");
}

// An EBML element: the ID's bytes as written, the size in eight bytes (or unknown).
std::string Element(std::uint32_t id, const std::string& content, bool unknownSize = false) {
    // The ID's length follows from its value, as leading zero bytes are not written: 0xAE takes
    // one byte, 0x1654AE6B four.
    std::string idBytes;
    for (std::uint32_t rest = id; rest; rest >>= 8) idBytes.insert(idBytes.begin(), static_cast<char>(rest & 0xFF));
    // The leading 01 marks a size of eight bytes, seven of which hold the value; all value bits
    // set means unknown. With a four-byte ID the header is thus 12 bytes long.
    const std::string size = unknownSize ? "\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFF"s : "\x01"s + Big(content.size(), 7);
    return idBytes + size + content;
}

// Four bytes whatever the value, so changing a number does not change an element's length; the
// seek head test needs that.
std::string Uint(std::uint32_t id, std::uint64_t value) { return Element(id, Big(value, 4)); }

std::string EbmlHeader(const std::string& docType) {
    return Element(0x1A45DFA3, Uint(0x4286, 1) + Element(0x4282, docType) + Uint(0x4287, 4));
}

struct VideoTrack {
    std::uint64_t type = 1;
    bool enabled = true;
    std::string video;  // the Video element's content
};

// The enabled flag is written only for a disabled track. For the others it is absent, and the
// reader has to take that as enabled.
std::string Tracks(const std::vector<VideoTrack>& tracks) {
    std::string entries;
    for (const VideoTrack& t : tracks)
        entries += Element(0xAE, Uint(0xD7, 1) + Uint(0x83, t.type) + (t.enabled ? "" : Uint(0xB9, 0)) +
                                     Element(0xE0, t.video));
    return Element(0x1654AE6B, entries);
}

std::string Pixels(int width, int height) { return Uint(0xB0, width) + Uint(0xBA, height); }

// Each block takes 109 bytes with its header, so the count sets how far the tracks behind are
// pushed back.
std::string Cluster(std::size_t blocks, bool unknownSize = false) {
    std::string content = Uint(0xE7, 0);
    for (std::size_t i = 0; i < blocks; ++i) content += Element(0xA3, std::string(100, 'b'));
    return Element(0x1F43B675, content, unknownSize);
}

std::string Mkv(const std::string& segment, const std::string& docType = "matroska") {
    return EbmlHeader(docType) + Element(0x18538067, segment);
}

TEST(MatroskaHeader, DisplaySizes) {
    // The first two values take 8 from the height, the last two 20 from the width: 1940x1088
    // becomes 1920x1080.
    const std::string crop = Uint(0x54AA, 8) + Uint(0x54BB, 0) + Uint(0x54CC, 10) + Uint(0x54DD, 10);
    // Without a unit the display size is in pixels. A ratio or centimetres give only the shape:
    // the height is kept and the width worked out, 1080 * 16 / 9 = 1920 and 576 * 40 / 30 = 768.
    // The crop comes first, so 1460x1088 counts as 1440x1080. An unknown unit or a ratio with one
    // side missing leaves the pixel size.
    const struct {
        const char* what;
        std::string video;
        int width, height;
    } cases[] = {
        {"pixels alone", Pixels(1280, 720), 1280, 720},
        {"a display size in pixels", Pixels(1440, 1080) + Uint(0x54B0, 1920) + Uint(0x54BA, 1080), 1920, 1080},
        {"a display width alone", Pixels(1440, 1080) + Uint(0x54B0, 1920), 1920, 1080},
        {"cropped", Pixels(1940, 1088) + crop, 1920, 1080},
        {"cropped, shown 16:9", Pixels(1460, 1088) + crop + Uint(0x54B0, 16) + Uint(0x54BA, 9) + Uint(0x54B2, 3), 1920,
         1080},
        {"in centimetres", Pixels(720, 576) + Uint(0x54B0, 40) + Uint(0x54BA, 30) + Uint(0x54B2, 1), 768, 576},
        {"in an unknown unit", Pixels(720, 576) + Uint(0x54B0, 40) + Uint(0x54BA, 30) + Uint(0x54B2, 4), 720, 576},
        {"a ratio with one side", Pixels(720, 576) + Uint(0x54B0, 16) + Uint(0x54B2, 3), 720, 576},
    };
    for (const auto& c : cases) EXPECT_READ(Mkv(Tracks({{1, true, c.video}})), c.width, c.height, 1, c.what);
    // 20 - 10 - 10 leaves no width, and 20 - 8 leaves a height of 12.
    EXPECT_EQ(ReadOf(Mkv(Tracks({{1, true, Pixels(20, 20) + crop}}))).error,
              "the header gives an impossible size, 0x12");
    // A display width of 0 that is written counts as given; only an absent one falls back to the
    // pixels.
    EXPECT_EQ(ReadOf(Mkv(Tracks({{1, true, Pixels(720, 576) + Uint(0x54B0, 0)}}))).error,
              "the header gives an impossible size, 0x576");
}

TEST(MatroskaHeader, TheTracksWhereverTheyAre) {
    const std::string tracks = Tracks({{2, true, ""}, {1, false, Pixels(100, 50)}, {1, true, Pixels(640, 360)}});
    EXPECT_READ(Mkv(tracks), 640, 360, 1, "the enabled video track, after audio and a disabled one");
    EXPECT_READ(Mkv(Tracks({{1, false, Pixels(100, 50)}}), "webm"), 100, 50, 1, "WebM, a disabled track alone");
    // Clusters before the tracks: seeked over by their size, or by the seek head.
    const std::string info = Element(0x1549A966, Uint(0x2AD7B1, 1000000));
    EXPECT_READ(Mkv(info + Cluster(5) + tracks), 640, 360, 1, "after a cluster");
    const std::string clusters = Cluster(3) + Cluster(3);
    // This first one, with position 0, serves only for its length of 50 bytes. Positions count
    // from the start of the segment's content, so the tracks are at 50 + 704 = 754, behind the two
    // clusters.
    const std::string seekHead = Element(
        0x114D9B74, Element(0x4DBB, Element(0x53AB, "\x16\x54\xAE\x6B") + Uint(0x53AC, 0)));
    // The seek head's size is known before its position is: a second pass puts the Tracks where it says.
    const std::string head = Element(0x114D9B74, Element(0x4DBB, Element(0x53AB, "\x16\x54\xAE\x6B") +
                                                                     Uint(0x53AC, seekHead.size() + clusters.size())));
    EXPECT_READ(Mkv(head + clusters + tracks), 640, 360, 1, "where the seek head says");
    // A seek head that points elsewhere: the walk goes on.
    const std::string wrong = Element(0x114D9B74, Element(0x4DBB, Element(0x53AB, "\x16\x54\xAE\x6B") +
                                                                      Uint(0x53AC, seekHead.size() + 5)));
    // The position given, 55, lies five bytes into the first cluster, where no Tracks element
    // starts.
    EXPECT_READ(Mkv(wrong + clusters + tracks), 640, 360, 1, "a seek head that misses");
    // A live recording: segment and clusters of unknown size.
    const std::string live = EbmlHeader("webm") + Element(0x18538067, info + Cluster(4, true) + tracks, true);
    EXPECT_READ(live, 640, 360, 1, "after a cluster of unknown size");
    // A file cut after its tracks reads as far as it goes.
    const std::string whole = Mkv(tracks + Cluster(50));
    // The last cluster is over 5000 bytes long, so the cut falls inside it; the segment's stated
    // size then exceeds the file, which is accepted.
    EXPECT_READ(whole.substr(0, whole.size() - 2000), 640, 360, 1, "cut after the tracks");
}

TEST(MatroskaHeader, Errors) {
    const std::string tracks = Tracks({{1, true, Pixels(640, 360)}});
    const std::string file = Mkv(tracks);
    EXPECT_EQ(ReadOf(Mkv(Tracks({{2, true, ""}}))).error, "a media file with no video track (audio only)");
    EXPECT_EQ(ReadOf(Mkv(tracks, "other")).error,
              "not an image of a supported format, or its header is cut short or damaged");
    // Drops the 12-byte header and wraps the same content again with an unknown size. That is
    // accepted for segments and clusters, but not for the tracks.
    std::string unknownTracks = Mkv(Element(0x1654AE6B, tracks.substr(12), true));
    // The cluster of 20 blocks is over 2000 bytes long, so 500 bytes end inside it. In the last
    // case the size starts with a zero byte, which has no length mark within the eight bytes a
    // size may take.
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"cut inside the tracks", file.substr(0, file.size() - 5)},
        {"no tracks", Mkv(Cluster(2))},
        {"tracks of unknown size", unknownTracks},
        {"a cluster cut before the tracks", Mkv(Cluster(20) + tracks).substr(0, 500)},
        {"a size of nine bytes", EbmlHeader("webm") + "\x18\x53\x80\x67\x00"s + std::string(20, '\0')},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadOf(c.file).error, "a video file cut short or damaged") << c.what;
}

}  // namespace
