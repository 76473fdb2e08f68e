/*
 * Checks the parsing and writing of ISO media boxes against bytes made by hand. Box builds
 * well-formed boxes with a 32-bit size; the other forms and the damaged ones are spelled out as
 * literals, whose s suffix keeps the null bytes inside them. The tests run tables of cases through
 * the parsers and name the failing case in the message, going from single headers to lists of
 * boxes and then to the brands of a file's leading box.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tool/imageinfo/bmff_box.h"

using namespace std::string_literals;

namespace {

// The size counts the 8 bytes of the header itself, and type has to be four characters.
// Box("free", "abcd") starts with 00 00 00 0C.
std::string Box(const std::string& type, const std::string& content) {
    const std::size_t size = 8 + content.size();
    std::string box;
    for (int shift = 24; shift >= 0; shift -= 8) box += static_cast<char>(size >> shift & 0xFF);
    return box + type + content;
}

// Points into the string, which must outlive the use of the pointer.
const unsigned char* Bytes(const std::string& text) { return reinterpret_cast<const unsigned char*>(text.data()); }

TEST(BmffBox, HeadersWrittenInTheFormAsked) {
    BoxHeader compact, large, toEnd;
    large.largeSize = true;
    toEnd.toEnd = true;
    const std::uint64_t most = 0xFFFFFFFFu - 8;  // the largest content a 32-bit size holds
    const struct {
        std::uint64_t size;
        // The header whose form should be kept, null for none. A 64-bit header stays so even for 4
        // bytes (16 + 4 = 0x14), one that runs to the end keeps its size of 0, and a compact one
        // has no room for most + 1, so no header comes back.
        const BoxHeader* old;
        std::optional<std::string> header;
    } cases[] = {
        {4, nullptr, "\0\0\0\x0C" "free"s},
        {most, nullptr, "\xFF\xFF\xFF\xFF" "free"s},
        {most + 1, nullptr, "\0\0\0\1free\0\0\0\1\0\0\0\x08"s},
        {4, &large, "\0\0\0\1free\0\0\0\0\0\0\0\x14"s},
        {4, &toEnd, "\0\0\0\0free"s},
        {most + 1, &compact, std::nullopt},
    };
    // most fills the 32-bit field exactly. One byte more takes the 16-byte header, and its size is
    // 0xFFFFFFF8 + 16 = 0x100000008.
    for (const auto& c : cases) EXPECT_EQ(BoxHeaderBytes("free", c.size, c.old), c.header) << c.size;
}

TEST(BmffBox, HeadersOfEveryForm) {
    // "data" is a literal of its own because its first letters are hex digits, which \x14 would
    // swallow.
    const std::string large = "\0\0\0\1mdat\0\0\0\0\0\0\0\x14"s + "data";
    // The bytes passed begin at the box, while 100 is its place in the file: the content therefore
    // starts at 100 + 16 = 116.
    const auto wide = ParseBoxHeader(Bytes(large), large.size(), 100, large.size());
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->type, "mdat");
    EXPECT_TRUE(wide->largeSize);
    EXPECT_EQ(wide->headerSize, 16u);
    EXPECT_EQ(wide->size, 20u);
    EXPECT_EQ(wide->ContentStart(), 116u);

    // Size 0 runs to the end of what holds the box, however far that is.
    const std::string open = "\0\0\0\0mdat"s;
    // The room is more than 32 bits can hold, so a size cut to 32 bits would fail here.
    const auto rest = ParseBoxHeader(Bytes(open), open.size(), 0, 5'000'000'000ull);
    ASSERT_TRUE(rest);
    EXPECT_TRUE(rest->toEnd);
    EXPECT_EQ(rest->size, 5'000'000'000ull);

    // The 16 bytes after the type belong to the header, which makes it 8 + 16 = 24 and leaves "XY"
    // as the content.
    const std::string uuid = Box("uuid", "0123456789abcdefXY");
    const auto user = ParseBoxHeader(Bytes(uuid), uuid.size(), 0, uuid.size());
    ASSERT_TRUE(user);
    EXPECT_EQ(user->userType, "0123456789abcdef");
    EXPECT_EQ(user->headerSize, 24u);
}

TEST(BmffBox, DamagedHeadersRead) {
    const struct {
        const char* what;
        std::string bytes;
        // How many bytes the holder has left for the box: the "free" box is 12 bytes long, so 11
        // is one too few.
        std::uint64_t room;
    } cases[] = {
        {"size below its header", "\0\0\0\4free"s, 8},
        {"beyond what holds it", Box("free", "abcd"), 11},
        {"64-bit size cut", "\0\0\0\1mdat\0\0\0"s, 11},
        {"64-bit size below its header", "\0\0\0\1mdat\0\0\0\0\0\0\0\x0F"s, 16},
        {"uuid without its user type", "\0\0\0\x10uuid01234567"s, 16},
        {"fewer than eight bytes", "\0\0\0\x08fre"s, 7},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(ParseBoxHeader(Bytes(c.bytes), c.bytes.size(), 0, c.room)) << c.what;
}

TEST(BmffBox, ChildrenFillTheirRange) {
    const std::string file = Box("ftyp", "heic\0\0\0\0mif1heic"s) + Box("meta", "\0\0\0\0"s + Box("hdlr", "x")) +
                             Box("mdat", "pixels");
    const auto top = ChildBoxes(file, 0, file.size());
    ASSERT_TRUE(top);
    ASSERT_EQ(top->size(), 3u);
    EXPECT_EQ((*top)[1].type, "meta");
    // The children of "meta" come after four bytes of version and flags, hence the + 4.
    const auto inner = ChildBoxes(file, (*top)[1].ContentStart() + 4, (*top)[1].End());
    ASSERT_TRUE(inner);
    ASSERT_EQ(inner->size(), 1u);
    EXPECT_EQ((*inner)[0].type, "hdlr");
    // A box that overruns the range, or bytes left over that make no box.
    EXPECT_FALSE(ChildBoxes(file, 0, file.size() - 1));
    // The range takes in the three added bytes, too few for a header.
    EXPECT_FALSE(ChildBoxes(file + "abc", 0, file.size() + 3));

    // The ftyp box is the first in the file, so its content starts at 8 and is 8 bytes shorter
    // than the box.
    const auto type = ParseFileType(Bytes(file) + 8, (*top)[0].size - 8);
    ASSERT_TRUE(type);
    EXPECT_EQ(type->major, "heic");
    EXPECT_TRUE(type->Has("mif1"));
    EXPECT_FALSE(type->Has("avif"));
}

TEST(BmffBox, MoviesToldFromImages) {
    const struct {
        const char* what;
        std::string head;
        bool movie;
    } cases[] = {
        {"MP4", Box("ftyp", "isom\0\0\2\0isomiso2avc1mp41"s), true},
        {"QuickTime", Box("ftyp", "qt  \0\0\2\0qt  "s), true},
        {"3GP", Box("ftyp", "3gp4\0\0\0\0isom3gp4"s), true},
        {"audio", Box("ftyp", "M4A \0\0\0\0M4A mp42isom"s), true},
        {"QuickTime without ftyp", Box("wide", "") + Box("mdat", ""), true},
        {"HEIC", Box("ftyp", "heic\0\0\0\0mif1heic"s), false},
        {"AVIF sequence, an ISO brand among its own", Box("ftyp", "avis\0\0\0\0avismsf1iso8mif1miaf"s), false},
        {"a HEIF brand only among the compatible", Box("ftyp", "isom\0\0\0\0isommif1"s), false},
        {"CR3", Box("ftyp", "crx \0\0\0\1crx isom"s), false},
        {"JPEG XL", "\0\0\0\x0CJXL \r\n\x87\n"s, false},
        {"an ftyp too short for a brand", Box("ftyp", "isom"), false},
        {"an ftyp cut after its major brand", Box("ftyp", "isom\0\0\0\0mif1"s).substr(0, 16), true},
    };
    // A HEIF brand anywhere in the list outweighs "isom". In the last case the box claims 20 bytes
    // and 16 are there, so its "mif1" is out of sight and the major brand alone decides.
    for (const auto& c : cases) EXPECT_EQ(IsMovieStart(Bytes(c.head), c.head.size()), c.movie) << c.what;
}

TEST(BmffBox, BrandsThatNameHeifImages) {
    const struct {
        std::string brands;  // major, minor version, compatible
        bool heif;
    } cases[] = {
        {"mif1\0\0\0\0mif1heic"s, true},      // a camera's generic major brand
        {"heic\0\0\0\0"s, true},              // the major brand alone
        {"avis\0\0\0\0avifmsf1iso8"s, true},  // an AV1 image sequence
        {"isom\0\0\2\0isomiso2mif1"s, true},  // a media file that holds image items too
        {"crx \0\0\0\1crx isom"s, false},     // camera raw
        {"qt  \0\0\2\0qt  "s, false},
        {"mp42\0\0\0\0mp42isomavc1"s, false},
    };
    for (const auto& c : cases) {
        // The box after ftyp shows that the leading box alone is read, not everything up to the
        // end.
        const std::string file = Box("ftyp", c.brands) + Box("meta", "");
        const auto type = LeadingFileType(Bytes(file), file.size());
        ASSERT_TRUE(type) << c.brands;
        EXPECT_EQ(type->NamesHeifImages(), c.heif) << c.brands;
    }
    const std::string cut = Box("ftyp", "mif1\0\0\0\0heic"s);
    EXPECT_FALSE(LeadingFileType(Bytes(cut), cut.size() - 1)) << "the box runs past the bytes";
    // Four bytes in, the letters "ftyp" stand where the size should be.
    EXPECT_FALSE(LeadingFileType(Bytes(cut) + 4, cut.size() - 4)) << "no box at the start";
}

}  // namespace
