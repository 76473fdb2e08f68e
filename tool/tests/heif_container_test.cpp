#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "tool/embedded/heif_container.h"
#include "tool/embedded/heif_structure.h"

namespace {

using namespace std::string_literals;

std::string Number(std::uint64_t value, int size) {
    std::string out;
    for (int i = size - 1; i >= 0; --i) out += static_cast<char>(value >> (8 * i) & 0xFF);
    return out;
}

std::string Box(const std::string& type, const std::string& content) { return Number(8 + content.size(), 4) + type + content; }

// Where the content of an mdat box after these bytes begins.
std::uint64_t MdatContent(const std::string& before) { return before.size() + 8; }

std::string FullBox(const std::string& type, unsigned version, const std::string& content) {
    return Box(type, Number(version << 24, 4) + content);
}

struct Item {
    std::uint32_t id;
    std::string type;  // "xmp" for an XMP item
    std::string data;
    std::string encoding = "";  // an XMP item's content encoding
    unsigned infeVersion = 2;   // 0 and 1 have no item type: a MIME item's
    std::string infeTail = "";  // what its infe holds after its content encoding
};

// An item's infe: version 0 and 1 without the item type, an XMP item's with
// its content type and encoding.
std::string Infe(const Item& item) {
    std::string fields = Number(item.id, 2) + "\0\0"s;
    if (item.infeVersion >= 2) fields += item.type == "xmp" ? "mime" : item.type;
    fields += "\0"s;
    if (item.type == "xmp") fields += "application/rdf+xml\0"s;
    if (!item.encoding.empty() || !item.infeTail.empty()) fields += item.encoding + "\0"s;
    return FullBox("infe", item.infeVersion, fields + item.infeTail);
}

struct Reference {
    std::string type;
    std::uint32_t from;
    std::vector<std::uint32_t> to;
};

// What goes around a file's items: boxes at the end of meta, boxes between
// meta and mdat, bytes after mdat; where the items' data is said to start,
// if not in mdat.
struct Layout {
    std::string extra;
    std::string between;
    std::string after;
    std::uint64_t dataStart = 0;
};

// A file of the items (the first image the primary one): ftyp, meta (hdlr, pitm,
// iinf, iref, iloc version 0 with each item's position in base_offset, then
// the extra boxes), the boxes between, an mdat box of the items' data in their
// order, then what comes after.
std::string Heif(const std::vector<Item>& items, const std::vector<Reference>& references, const Layout& layout = {}) {
    const std::string ftyp = Box("ftyp", "heic\0\0\0\0mif1heic"s);
    std::string infos, refs;
    for (const Item& item : items) infos += Infe(item);
    for (const Reference& reference : references) {
        std::string to;
        for (const std::uint32_t id : reference.to) to += Number(id, 2);
        refs += Box(reference.type, Number(reference.from, 2) + Number(reference.to.size(), 2) + to);
    }
    const std::uint32_t primary = items[0].type == "xmp" ? items[1].id : items[0].id;
    const auto meta = [&](std::uint64_t dataStart) {
        std::string iloc = Number(0x4440, 2) + Number(items.size(), 2);
        for (const Item& item : items) {
            iloc += Number(item.id, 2) + Number(0, 2) + Number(dataStart, 4) + Number(1, 2) + Number(0, 4) +
                    Number(item.data.size(), 4);
            dataStart += item.data.size();
        }
        return FullBox("meta", 0, FullBox("hdlr", 0, Number(0, 4) + "pict" + std::string(13, '\0')) +
                                      FullBox("pitm", 0, Number(primary, 2)) +
                                      FullBox("iinf", 0, Number(items.size(), 2) + infos) +
                                      (refs.empty() ? "" : FullBox("iref", 0, refs)) + FullBox("iloc", 0, iloc) +
                                      layout.extra);
    };
    std::string data;
    for (const Item& item : items) data += item.data;
    const std::uint64_t start = layout.dataStart ? layout.dataStart : MdatContent(ftyp + meta(0) + layout.between);
    return ftyp + meta(start) + layout.between + Box("mdat", data) + layout.after;
}

const std::string kPixels = "coded pixels";
const std::string kPacket = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>";

bool SameBlocks(const std::vector<Block>& a, const std::vector<Block>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].bytes != b[i].bytes) return false;
    return true;
}

TEST(HeifContainer, ANewItemTakesTheLargestIdPlusOneAndDescribesThePrimaryImageAlone) {
    const HeifContainer heif;
    // Entity groups take their IDs from the items' IDs; a reference may name an item that is not there.
    const std::string groups = Box("grpl", FullBox("altr", 0, Number(9, 4) + Number(2, 4) + Number(1, 4) + Number(7, 4)));
    const std::string file =
        Heif({{1, "hvc1", kPixels}, {7, "tmap", "gain map"}}, {{"dimg", 7, {1}}, {"cdsc", 12, {1}}}, {groups, "", ""});
    KeywordBlocks blocks;
    blocks.xmp = kPacket;
    const std::string written = heif.Write(file, blocks);
    EXPECT_EQ(heif.Read(written).xmp, kPacket);
    EXPECT_TRUE(SameBlocks(heif.Blocks(file), heif.Blocks(written)));
    const HeifStructure structure(written);
    ASSERT_TRUE(structure.xmp);
    EXPECT_EQ(structure.items[*structure.xmp].id, 13u);
    ASSERT_EQ(structure.references.size(), 3u);
    EXPECT_EQ(structure.references[2].type, "cdsc");
    // Not the tone map too: libheif 1.15 would no longer read the file (the end-to-end test's tone-map.heic).
    EXPECT_EQ(structure.references[2].to, std::vector<std::uint32_t>{1});
    // Taken out again, the file is as it was.
    EXPECT_EQ(heif.Write(written, KeywordBlocks()), file);
}

TEST(HeifContainer, APacketTakenOutAmidTheDataTakesItsBytesWithIt) {
    const HeifContainer heif;
    // As another writer placed it: the packet first in mdat, the image after it.
    const std::string file = Heif({{2, "xmp", kPacket}, {1, "hvc1", kPixels}}, {{"cdsc", 2, {1}}});
    const std::string without = heif.Write(file, KeywordBlocks());
    EXPECT_TRUE(SameBlocks(heif.Blocks(file), heif.Blocks(without)));
    EXPECT_EQ(without, Heif({{1, "hvc1", kPixels}}, {}));
}

TEST(HeifContainer, AFileAppendedAfterTheLastBoxIsATrailerWhoseOffsetsStay) {
    const HeifContainer heif;
    // A video with a chunk offset that would point into the file's own mdat.
    const std::string stbl = Box("stbl", FullBox("stco", 0, Number(1, 4) + Number(60, 4)) +
                                             FullBox("stsc", 0, Number(1, 4) + Number(1, 4) + Number(1, 4) + Number(1, 4)) +
                                             FullBox("stsz", 0, Number(4, 4) + Number(1, 4)));
    const std::string video = Box("ftyp", "isom\0\0\0\0isom"s) + Box("moov", Box("trak", stbl)) + Box("mdat", "abcd");
    const std::string file = Heif({{1, "hvc1", kPixels}}, {}, {"", "", video, 0});
    KeywordBlocks blocks;
    blocks.xmp = kPacket;
    const std::string written = heif.Write(file, blocks);
    EXPECT_EQ(written.substr(written.size() - video.size()), video);
    EXPECT_TRUE(SameBlocks(heif.Blocks(file), heif.Blocks(written)));
}

TEST(HeifContainer, ChunkOffsetsOfEitherWidthFollowTheirData) {
    const HeifContainer heif;
    for (const auto& [type, width] : {std::pair<std::string, int>{"stco", 4}, {"co64", 8}}) {
        // A track whose one chunk is the image's data, in mdat after the movie box.
        const auto movie = [&, type = type, width = width](std::uint64_t chunk) {
            const std::string stbl = Box("stbl", FullBox(type, 0, Number(1, 4) + Number(chunk, width)) +
                                                     FullBox("stsc", 0, Number(1, 4) + Number(1, 4) + Number(1, 4) + Number(1, 4)) +
                                                     FullBox("stsz", 0, Number(kPixels.size(), 4) + Number(1, 4)));
            return Box("moov", Box("trak", Box("mdia", Box("minf", stbl))));
        };
        const std::string draft = Heif({{1, "hvc1", kPixels}}, {}, {"", movie(0), "", 0});
        const std::string file = Heif({{1, "hvc1", kPixels}}, {},
                                      {"", movie(MdatContent(draft.substr(0, draft.rfind("mdat") - 4))), "", 0});
        KeywordBlocks blocks;
        blocks.xmp = kPacket;
        const std::string written = heif.Write(file, blocks);
        const HeifStructure structure(written);
        ASSERT_EQ(structure.chunkTables.size(), 1u) << type;
        EXPECT_EQ(written.substr(structure.chunkTables[0].offsets[0], kPixels.size()), kPixels) << type;
        EXPECT_NE(structure.chunkTables[0].offsets[0], HeifStructure(file).chunkTables[0].offsets[0]) << type;
        EXPECT_TRUE(SameBlocks(heif.Blocks(file), heif.Blocks(written))) << type;
    }
}

TEST(HeifContainer, AQuickTimeListEndingInAZeroIsNoDamage) {
    const HeifContainer heif;
    // A track's user data as QuickTime writes it: a title, then a 32-bit zero that ends the list.
    const std::string title = Box("\xA9nam", Number(5, 2) + Number(0x55C4, 2) + "dusk");
    const std::string movie = Box("moov", Box("trak", Box("udta", title + Number(0, 4))));
    const std::string file = Heif({{1, "hvc1", kPixels}}, {}, {"", movie, "", 0});
    KeywordBlocks blocks;
    blocks.xmp = kPacket;
    const std::string written = heif.Write(file, blocks);
    EXPECT_EQ(heif.Read(written).xmp, kPacket);
    EXPECT_TRUE(SameBlocks(heif.Blocks(file), heif.Blocks(written)));
    EXPECT_NE(written.find(movie), std::string::npos);
}

std::string Deflated(const std::string& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
              static_cast<uLong>(data.size()), Z_BEST_COMPRESSION);
    out.resize(size);
    return out;
}

TEST(HeifContainer, ADeflatedPacketIsWrittenPlainItsEntryOtherwiseAsItWas) {
    const HeifContainer heif;
    // Version 1's extension follows the content encoding, which stays as an empty one.
    const std::string extension = "fdel" + std::string(9, '\x07');
    for (const Item& xmp : {Item{2, "xmp", Deflated(kPacket), "deflate", 1, extension},
                            Item{2, "xmp", Deflated(kPacket), "deflate", 2, ""}}) {
        const std::string file = Heif({{1, "hvc1", kPixels}, xmp}, {{"cdsc", 2, {1}}});
        KeywordBlocks blocks;
        blocks.xmp = kPacket + std::string(50, ' ');
        const std::string written = heif.Write(file, blocks);
        EXPECT_EQ(heif.Read(written).xmp, blocks.xmp);
        Item plain = xmp;
        plain.encoding = "";
        EXPECT_NE(written.find(Infe(plain)), std::string::npos) << "version " << xmp.infeVersion;
        EXPECT_TRUE(SameBlocks(heif.PacketBlocks(file), heif.PacketBlocks(written))) << "version " << xmp.infeVersion;
        // Its extension lost, the entry fails the proof.
        plain.infeTail = "";
        plain.data = *blocks.xmp;
        if (xmp.infeVersion == 1) {
            EXPECT_FALSE(SameBlocks(heif.PacketBlocks(file),
                                    heif.PacketBlocks(Heif({{1, "hvc1", kPixels}, plain}, {{"cdsc", 2, {1}}}))));
        }
    }
}

TEST(HeifContainer, ATrackItemOfThePacketGoesWithIt) {
    const HeifContainer heif;
    // As avifenc gives a sequence's track the file's metadata: its own iloc locates the same packet.
    const std::vector<Item> items = {{1, "hvc1", kPixels}, {2, "xmp", kPacket}};
    const auto movie = [](std::uint64_t packet, std::uint64_t length) {
        const std::string iloc = Number(0x4400, 2) + Number(1, 2) + Number(2, 2) + Number(0, 2) + Number(1, 2) +
                                 Number(packet, 4) + Number(length, 4);
        return Box("moov", Box("trak", FullBox("meta", 0, FullBox("iloc", 0, iloc))));
    };
    const std::string draft = Heif(items, {{"cdsc", 2, {1}}}, {"", movie(0, 0), "", 0});
    const std::uint64_t packet = MdatContent(draft.substr(0, draft.rfind("mdat") - 4)) + kPixels.size();
    const std::string file = Heif(items, {{"cdsc", 2, {1}}}, {"", movie(packet, kPacket.size()), "", 0});
    KeywordBlocks blocks;
    blocks.xmp = kPacket + std::string(100, ' ');
    const std::string written = heif.Write(file, blocks);
    EXPECT_TRUE(SameBlocks(heif.Blocks(file), heif.Blocks(written)));
    const HeifStructure structure(written);
    ASSERT_EQ(structure.movieLocations.size(), 1u);
    const HeifLocation& track = structure.movieLocations[0].entries[0];
    EXPECT_EQ(structure.Bytes(written, track, track.extents[0]), *blocks.xmp);
    EXPECT_THROW(heif.Write(file, KeywordBlocks()), NotWritten) << "the track's item would lose its data";
    // Written plain, the track's own infe would still say deflate.
    const std::vector<Item> deflated = {{1, "hvc1", kPixels}, {2, "xmp", Deflated(kPacket), "deflate"}};
    const std::string draftDeflated = Heif(deflated, {{"cdsc", 2, {1}}}, {"", movie(0, 0), "", 0});
    const std::uint64_t at = MdatContent(draftDeflated.substr(0, draftDeflated.rfind("mdat") - 4)) + kPixels.size();
    EXPECT_THROW(heif.Write(Heif(deflated, {{"cdsc", 2, {1}}}, {"", movie(at, deflated[1].data.size()), "", 0}), blocks),
                 NotWritten);
}

TEST(HeifContainer, WhatAWriteCouldNotKeepIsSkippedAndDamageIsAnError) {
    const HeifContainer heif;
    const std::string primary = Heif({{1, "hvc1", kPixels}}, {});
    // The file with bytes at a place in a box of the type, counted from its content.
    const auto patched = [&](const std::string& type, int at, const std::string& bytes) {
        std::string file = primary;
        return file.replace(file.find(type) + 4 + at, bytes.size(), bytes);
    };
    // In iloc's only entry after its version and flags, field sizes and count: the data reference, the length.
    const int entry = 4 + 2 + 2;
    const struct {
        const char* what;
        std::string file;
        bool skipped;  // a file of a structure the writer does not follow, NotWritten; else damaged
    } cases[] = {
        {"no item ID left for iloc version 0", Heif({{65535, "hvc1", kPixels}}, {}), true},
        {"data in another file", patched("iloc", entry + 2, Number(1, 2)), true},
        {"an extent to the end of the file", patched("iloc", entry + 2 + 2 + 4 + 2 + 4, Number(0, 4)), true},
        {"movie fragments", primary + Box("moof", ""), true},
        {"XMP of an encoding not read", Heif({{1, "hvc1", kPixels}, {2, "xmp", kPacket, "gzip"}}, {{"cdsc", 2, {1}}}), true},
        {"data outside the file's boxes", Heif({{1, "hvc1", kPixels}}, {}, {"", "", "", 4000}), false},
        {"not pictures", patched("hdlr", 8, "vide"), false},
        {"two meta boxes", primary + FullBox("meta", 0, ""), false},
        {"a box inside meta of size 0", patched("pitm", -8, Number(0, 4)), false},
        {"two packets for the primary image",
         Heif({{1, "hvc1", kPixels}, {2, "xmp", kPacket}, {3, "xmp", kPacket}}, {{"cdsc", 2, {1}}, {"cdsc", 3, {1}}}), false},
    };
    KeywordBlocks blocks;
    blocks.xmp = kPacket;
    for (const auto& c : cases) {
        try {
            heif.Write(c.file, blocks);
            ADD_FAILURE() << c.what << ": written";
        } catch (const NotWritten& e) {
            EXPECT_TRUE(c.skipped) << c.what << ": " << e.what();
        } catch (const EmbeddedError& e) {
            EXPECT_FALSE(c.skipped) << c.what << ": " << e.what();
        }
    }
}

#if !defined(_WIN32)
TEST(HeifContainer, AFileBeyondWhatItsOffsetsAddressIsRefused) {
    if (sizeof(std::size_t) < 8) GTEST_SKIP() << "a 4 GiB file does not fit";
    // 4 GiB of mdat in a sparse file, mapped: the write refuses before it touches the data.
    const std::string head = Heif({{1, "hvc1", kPixels}}, {}, {"", "", "", 0xFFFFFFF0u});
    const std::string mdat = head.substr(head.rfind("mdat") - 4);
    const std::string meta = head.substr(0, head.size() - mdat.size());
    const std::uint64_t size = 0xFFFFFFF0u + kPixels.size();
    const std::string large = Number(1, 4) + "mdat" + Number(size - meta.size(), 8);
    char path[] = "/tmp/quenlow-heif-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    unlink(path);
    ASSERT_EQ(pwrite(fd, meta.data(), meta.size(), 0), static_cast<ssize_t>(meta.size()));
    ASSERT_EQ(pwrite(fd, large.data(), large.size(), meta.size()), static_cast<ssize_t>(large.size()));
    ASSERT_EQ(pwrite(fd, kPixels.data(), kPixels.size(), 0xFFFFFFF0u), static_cast<ssize_t>(kPixels.size()));
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    ASSERT_NE(mapped, MAP_FAILED);
    const std::string_view file(static_cast<const char*>(mapped), size);
    KeywordBlocks blocks;
    blocks.xmp = kPacket;
    try {
        HeifContainer().Write(file, blocks);
        ADD_FAILURE() << "written";
    } catch (const NotWritten& e) {
        EXPECT_NE(std::string(e.what()).find("would no longer fit its field"), std::string::npos) << e.what();
    }
    munmap(mapped, size);
}
#endif

}  // namespace
