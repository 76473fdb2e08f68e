#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tool/embedded/tiff_container.h"

namespace {

const std::uint16_t kByte = 1, kAscii = 2, kShort = 3, kLong = 4, kUndefined = 7;

struct TestEntry {
    std::uint16_t tag;
    std::uint16_t type;
    std::uint32_t count;
    std::string value;  // in the file's byte order
};

// A classic TIFF put together by hand: data and directories appended in
// turn, the header pointing to the first directory.
class TiffBuilder {
public:
    explicit TiffBuilder(bool bigEndian) : _big(bigEndian) {
        bytes = std::string(bigEndian ? "MM\0*" : "II*\0", 4) + Long(0);
    }

    std::string Number(std::uint32_t value, int size) const {
        std::string out;
        for (int i = 0; i < size; ++i) out.push_back(static_cast<char>(value >> 8 * (_big ? size - 1 - i : i)));
        return out;
    }
    std::string Short(std::uint32_t value) const { return Number(value, 2); }
    std::string Long(std::uint32_t value) const { return Number(value, 4); }
    std::uint32_t Read(std::uint32_t at, int size) const {
        std::uint32_t value = 0;
        for (int i = 0; i < size; ++i)
            value = value << 8 | static_cast<std::uint8_t>(bytes[at + (_big ? i : size - 1 - i)]);
        return value;
    }

    // Appends data at an even offset; returns the offset.
    std::uint32_t Add(const std::string& data) {
        if (bytes.size() % 2) bytes.push_back('\0');
        const auto at = static_cast<std::uint32_t>(bytes.size());
        bytes += data;
        return at;
    }
    // Appends the values that do not fit their entries, then the directory.
    std::uint32_t Directory(const std::vector<TestEntry>& entries) {
        std::string directory = Short(static_cast<std::uint32_t>(entries.size()));
        for (const TestEntry& entry : entries) {
            std::string field = entry.value;
            if (field.size() > 4)
                field = Long(Add(field));
            else
                field.resize(4, '\0');
            directory += Short(entry.tag) + Short(entry.type) + Long(entry.count) + field;
        }
        return Add(directory + Long(0));
    }
    std::uint32_t NextAt(std::uint32_t directory) const { return directory + 2 + 12 * Read(directory, 2); }
    void Patch(std::uint32_t at, const std::string& value) { bytes.replace(at, value.size(), value); }
    void Link(std::uint32_t from, std::uint32_t to) { Patch(NextAt(from), Long(to)); }

    std::string bytes;

private:
    bool _big;
};

KeywordBlocks Keywords(std::optional<std::string> xmp, std::optional<std::string> iptc,
                       std::optional<std::string> photoshop) {
    KeywordBlocks blocks;
    blocks.xmp = std::move(xmp);
    blocks.iptc = std::move(iptc);
    blocks.photoshop = std::move(photoshop);
    return blocks;
}

// An IPTC record of one keyword.
std::string Iim(const std::string& keyword) {
    return std::string("\x1c\x02\x19\x00", 4) + static_cast<char>(keyword.size()) + keyword;
}

const std::string kOldXmp = "<x:xmpmeta>old keywords</x:xmpmeta>";

struct Sample {
    std::string file;
    std::uint32_t ifd0 = 0, exif = 0, subIfd = 0, ifd1 = 0;
    std::uint32_t strip = 0, makernote = 0, thumbnail = 0;
};

// An image with a strip, a sub-image, an Exif directory with a makernote and
// a thumbnail directory; IFD0 in the middle of the file and its entries in
// the order given (IFD0's keyword entries among them).
Sample MakeSample(bool bigEndian, std::vector<std::uint16_t> order = {}) {
    TiffBuilder tiff(bigEndian);
    Sample sample;
    sample.strip = tiff.Add("pixelsofthemainimage");
    const std::uint32_t subStrip = tiff.Add("rawpixels");
    sample.subIfd = tiff.Directory({{256, kShort, 1, tiff.Short(3)},
                                    {273, kLong, 1, tiff.Long(subStrip)},
                                    {279, kLong, 1, tiff.Long(9)}});
    sample.exif = tiff.Directory({{33434, kLong, 2, tiff.Long(1) + tiff.Long(250)},
                                  {37500, kUndefined, 22, "MAKERNOTE with offsets"}});
    sample.makernote = tiff.Read(sample.exif + 2 + 12 + 8, 4);
    std::vector<TestEntry> entries = {
        {256, kShort, 1, tiff.Short(4)},
        {258, kShort, 3, tiff.Short(8) + tiff.Short(8) + tiff.Short(8)},
        {271, kAscii, 6, std::string("Maker", 6)},
        {273, kLong, 2, tiff.Long(sample.strip) + tiff.Long(sample.strip + 10)},
        {279, kShort, 2, tiff.Short(10) + tiff.Short(10)},
        {330, kLong, 1, tiff.Long(sample.subIfd)},
        {700, kByte, static_cast<std::uint32_t>(kOldXmp.size()), kOldXmp},
        {34377, kUndefined, 2, "PS"},
        {34665, kLong, 1, tiff.Long(sample.exif)},
    };
    std::vector<TestEntry> ordered;
    for (std::uint16_t tag : order)
        for (const TestEntry& entry : entries)
            if (entry.tag == tag) ordered.push_back(entry);
    sample.ifd0 = tiff.Directory(order.empty() ? entries : ordered);
    tiff.Patch(4, tiff.Long(sample.ifd0));
    sample.thumbnail = tiff.Add("JPEGTHUMB");
    sample.ifd1 = tiff.Directory({{513, kLong, 1, tiff.Long(sample.thumbnail)}, {514, kLong, 1, tiff.Long(9)}});
    tiff.Link(sample.ifd0, sample.ifd1);
    sample.file = tiff.bytes;
    return sample;
}

std::uint32_t ReadNumber(const std::string& file, std::uint32_t at, int size) {
    const bool big = file[0] == 'M';
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | static_cast<std::uint8_t>(file[at + (big ? i : size - 1 - i)]);
    return value;
}

struct Ifd0Entry {
    std::uint16_t tag;
    std::uint32_t type;
    std::string bytes;
    bool operator==(const Ifd0Entry& other) const { return bytes == other.bytes; }
};

// IFD0's entries in their order.
std::vector<Ifd0Entry> Ifd0(const std::string& file) {
    const std::uint32_t ifd0 = ReadNumber(file, 4, 4);
    std::vector<Ifd0Entry> entries;
    for (std::uint32_t i = 0; i < ReadNumber(file, ifd0, 2); ++i) {
        const std::uint32_t at = ifd0 + 2 + 12 * i;
        entries.push_back({static_cast<std::uint16_t>(ReadNumber(file, at, 2)), ReadNumber(file, at + 2, 2),
                           file.substr(at, 12)});
    }
    return entries;
}

std::vector<std::uint16_t> Tags(const std::string& file) {
    std::vector<std::uint16_t> tags;
    for (const Ifd0Entry& entry : Ifd0(file)) tags.push_back(entry.tag);
    return tags;
}

std::vector<std::pair<std::string, std::string>> Listed(const std::string& file) {
    std::vector<std::pair<std::string, std::string>> listed;
    for (const Block& block : TiffContainer().Blocks(file)) listed.emplace_back(block.name, std::string(block.bytes));
    return listed;
}

void ExpectBlocks(const KeywordBlocks& found, const KeywordBlocks& expected) {
    EXPECT_EQ(found.xmp, expected.xmp);
    EXPECT_EQ(found.iptc, expected.iptc);
    EXPECT_EQ(found.photoshop, expected.photoshop);
}

TEST(TiffContainer, ReplacesTheKeywordBlocksAndMovesNothing) {
    const std::string longXmp(5000, 'x');
    const std::map<std::uint16_t, std::uint32_t> types = {{700, kByte}, {33723, kUndefined}, {34377, kByte}};
    const KeywordBlocks cases[] = {
        Keywords(longXmp, Iim("keyword"), std::string(301, 'p')),  // out of line, of odd lengths
        Keywords("<x>", "", "8BIM"),                                 // inline
        Keywords(std::nullopt, Iim("k"), std::nullopt),              // removed
        Keywords(kOldXmp, std::nullopt, "PS"),                       // as it was
    };
    for (const bool big : {false, true}) {
        const Sample sample = MakeSample(big);
        const std::string& old = sample.file;
        const auto oldIfd0 = Ifd0(old);
        ExpectBlocks(TiffContainer().Read(old), Keywords(kOldXmp, std::nullopt, "PS"));
        for (const KeywordBlocks& blocks : cases) {
            SCOPED_TRACE(std::string(big ? "MM " : "II ") + blocks.iptc.value_or("no IPTC"));
            const std::string written = TiffContainer().Write(old, blocks);
            ExpectBlocks(TiffContainer().Read(written), blocks);
            // Every old byte but the pointer to IFD0 where it was.
            EXPECT_EQ(written.substr(0, 4), old.substr(0, 4));
            EXPECT_EQ(written.substr(8, old.size() - 8), old.substr(8));
            EXPECT_EQ(Listed(written), Listed(old));
            EXPECT_EQ(ReadNumber(written, 4, 4) % 4, 0u);

            // The other entries' bytes unchanged, ours with the types readers expect.
            std::vector<Ifd0Entry> others;
            for (const Ifd0Entry& entry : Ifd0(written)) {
                const auto type = types.find(entry.tag);
                if (type == types.end())
                    others.push_back(entry);
                else
                    EXPECT_EQ(entry.type, type->second) << entry.tag;
            }
            std::vector<Ifd0Entry> oldOthers;
            for (const Ifd0Entry& entry : oldIfd0)
                if (!types.count(entry.tag)) oldOthers.push_back(entry);
            EXPECT_EQ(others, oldOthers);
            std::vector<std::uint16_t> tags = Tags(written);
            EXPECT_TRUE(std::is_sorted(tags.begin(), tags.end()));
        }
    }
}

TEST(TiffContainer, KeepsTheOrderOfUnsortedEntries) {
    const Sample sample = MakeSample(false, {34665, 273, 279, 256, 258, 271, 330});
    const std::string written = TiffContainer().Write(sample.file, Keywords("<x:xmpmeta/>", Iim("k"), "8BIM"));
    const std::vector<std::uint16_t> expected = {700, 33723, 34377, 34665, 273, 279, 256, 258, 271, 330};
    EXPECT_EQ(Tags(written), expected);
    EXPECT_EQ(Listed(written), Listed(sample.file));

    const Sample withKeywords = MakeSample(false, {34377, 34665, 273, 279, 256, 700, 258, 271, 330});
    const std::string replaced = TiffContainer().Write(withKeywords.file, Keywords("<x:xmpmeta/>", Iim("k"), "x"));
    const std::vector<std::uint16_t> inPlace = {33723, 34377, 34665, 273, 279, 256, 700, 258, 271, 330};
    EXPECT_EQ(Tags(replaced), inPlace);
}

TEST(TiffContainer, AWriteAfterAWriteReplacesItsOwnTail) {
    const Sample sample = MakeSample(true);
    const KeywordBlocks first = Keywords(std::string(3000, 'a'), Iim("one"), std::string(100, 'p'));
    const KeywordBlocks second = Keywords(std::string(2000, 'b'), Iim("two keywords"), std::nullopt);
    const std::string once = TiffContainer().Write(sample.file, second);
    EXPECT_EQ(TiffContainer().Write(once, second), once);
    EXPECT_EQ(TiffContainer().Write(TiffContainer().Write(sample.file, first), second), once);

    // A file that ends with its IFD0 and its keyword values: that end is
    // replaced, the rest kept.
    TiffBuilder tiff(false);
    const std::uint32_t strip = tiff.Add("pixels");
    const std::uint32_t ifd0 = tiff.Directory({{273, kLong, 1, tiff.Long(strip)},
                                               {279, kLong, 1, tiff.Long(6)},
                                               {700, kUndefined, 4000, std::string(4000, 'x')}});
    tiff.Patch(4, tiff.Long(ifd0));
    const std::string written = TiffContainer().Write(tiff.bytes, second);
    EXPECT_EQ(written.substr(8, strip - 8 + 6), tiff.bytes.substr(8, strip - 8 + 6));
    EXPECT_LT(written.size(), tiff.bytes.size());
    EXPECT_EQ(Listed(written), Listed(tiff.bytes));

    // Bytes after IFD0 that nothing we know points to, such as a preview that
    // a makernote points to, and an entry of a type we do not know: all kept.
    TiffBuilder trailing(false);
    const std::uint32_t directory = trailing.Directory({{273, kLong, 1, trailing.Long(0x10000)},  // empty, anywhere
                                                        {279, kLong, 1, trailing.Long(0)},
                                                        {700, kByte, 8, "<x:x/>  "},
                                                        {40000, 99, 1, trailing.Long(0)}});
    trailing.Patch(4, trailing.Long(directory));
    trailing.Add("PREVIEW");
    const std::string kept = TiffContainer().Write(trailing.bytes, second);
    EXPECT_EQ(kept.substr(8, trailing.bytes.size() - 8), trailing.bytes.substr(8));
    EXPECT_EQ(Listed(kept), Listed(trailing.bytes));
}

TEST(TiffContainer, ReadsIptcOfEveryType) {
    const std::string record = Iim("abc") + Iim("de");  // 15 bytes
    struct Case {
        std::uint16_t type;
        std::uint32_t count;
        std::string stored;
    };
    const Case cases[] = {{kLong, 4, record + '\0'}, {kUndefined, 15, record}, {kByte, 15, record}};
    for (const Case& c : cases) {
        TiffBuilder tiff(true);
        tiff.Patch(4, tiff.Long(tiff.Directory({{33723, c.type, c.count, c.stored}})));
        EXPECT_EQ(TiffContainer().Read(tiff.bytes).iptc, c.stored) << c.type;
    }
}

TEST(TiffContainer, BlocksShowEveryChangeButTheKeywords) {
    const Sample sample = MakeSample(false);
    const std::string written = TiffContainer().Write(sample.file, Keywords("<new/>", Iim("new"), std::nullopt));
    const auto listed = Listed(written);
    for (const auto& block : listed) EXPECT_EQ(block.first.find("IFD0 entry 700"), std::string::npos);
    const std::uint32_t ifd0 = ReadNumber(written, 4, 4);
    const std::uint32_t makeValue = ReadNumber(written, ifd0 + 2 + 2 * 12 + 8, 4);  // IFD0's third entry: 271
    struct Change {
        const char* what;
        std::uint32_t at;
    };
    const Change changes[] = {
        {"magic", 2},
        {"strip", sample.strip + 15},
        {"sub-image entry", sample.subIfd + 2 + 12 + 9},
        {"makernote", sample.makernote + 3},
        {"Exif next pointer", sample.exif + 2 + 2 * 12},
        {"thumbnail", sample.thumbnail},
        {"IFD1 entry", sample.ifd1 + 2},
        {"IFD0 entry of the new IFD0", ifd0 + 2 + 12 + 4},
        {"IFD0 value", makeValue + 1},
        {"IFD0 next pointer", ifd0 + 2 + 12 * ReadNumber(written, ifd0, 2) + 1},
    };
    for (const Change& change : changes) {
        std::string changed = written;
        changed[change.at] ^= 0x01;
        try {
            EXPECT_NE(Listed(changed), listed) << change.what;
        } catch (const EmbeddedError&) {
            // A change that breaks the structure shows too.
        }
    }
    // The old keyword values are no longer read.
    std::string changed = written;
    changed[written.find(kOldXmp)] ^= 0x01;
    EXPECT_EQ(Listed(changed), listed);
}

TEST(TiffContainer, RefusesWhatItCannotRewriteSafely) {
    const Sample sample = MakeSample(false);
    const auto patched = [&](std::uint32_t at, std::uint32_t value, int size = 4) {
        std::string file = sample.file;
        for (int i = 0; i < size; ++i) file[at + i] = static_cast<char>(value >> 8 * i);
        return file;
    };
    const auto entryAt = [&](std::uint32_t directory, int index) { return directory + 2 + 12 * index; };
    const auto nested = [](int depth) {
        TiffBuilder tiff(false);
        std::uint32_t inner = tiff.Directory({{256, kShort, 1, tiff.Short(1)}});
        for (int i = 0; i < depth; ++i) inner = tiff.Directory({{330, kLong, 1, tiff.Long(inner)}});
        tiff.Patch(4, tiff.Long(inner));
        return tiff.bytes;
    };
    const auto ifd0With = [](const std::vector<TestEntry>& entries) {
        TiffBuilder tiff(true);
        tiff.Patch(4, tiff.Long(tiff.Directory(entries)));
        return tiff.bytes;
    };
    struct Case {
        const char* what;
        std::string file;
    };
    const Case cases[] = {
        {"empty", ""},
        {"not a TIFF", "GIF89a......"},
        {"header cut short", "II*\0"},
        {"BigTIFF", std::string("II+\0\x08\0\0\0\0\0\0\0\x10\0\0\0", 16)},
        {"IFD0 at 0", patched(4, 0)},
        {"IFD0 outside", patched(4, static_cast<std::uint32_t>(sample.file.size()))},
        {"IFD0 in the header", patched(4, 2)},
        {"value outside", patched(entryAt(sample.ifd0, 1) + 8, static_cast<std::uint32_t>(sample.file.size() - 2))},
        {"value over the header", patched(entryAt(sample.ifd0, 1) + 8, 4)},
        {"directory cut short", patched(sample.ifd1, 0xFFFF, 2)},
        {"strip outside", patched(entryAt(sample.subIfd, 1) + 8, 0x7FFFFFFF)},
        {"strip lengths missing", patched(entryAt(sample.subIfd, 2), 278, 2)},
        {"strip lengths fewer", patched(entryAt(sample.ifd0, 4) + 4, 1)},
        {"thumbnail outside", patched(entryAt(sample.ifd1, 1) + 8, 0x10000)},
        {"IFD0 points to itself", patched(entryAt(sample.ifd0, 9), sample.ifd0)},
        {"IFD1 points back to IFD0", patched(entryAt(sample.ifd1, 2), sample.ifd0)},
        {"a sub-image is IFD0", patched(entryAt(sample.ifd0, 5) + 8, sample.ifd0)},
        {"Exif of type ASCII", patched(entryAt(sample.ifd0, 8) + 2, kAscii, 2)},
        {"nested too deeply", nested(12)},
        {"XMP of type SHORT", ifd0With({{700, kShort, 2, "<x/>"}})},
        {"XMP twice", ifd0With({{700, kByte, 3, "<x>"}, {700, kByte, 3, "<y>"}})},
    };
    const KeywordBlocks blocks = Keywords("<x/>", std::nullopt, std::nullopt);
    for (const Case& c : cases) {
        EXPECT_THROW(TiffContainer().Read(c.file), EmbeddedError) << c.what;
        EXPECT_THROW(TiffContainer().Blocks(c.file), EmbeddedError) << c.what;
        EXPECT_THROW(TiffContainer().Write(c.file, blocks), EmbeddedError) << c.what;
    }
    EXPECT_NO_THROW(TiffContainer().Write(nested(6), blocks));

    // Every file cut short loses a structure's end, or the strip data it points to.
    for (std::size_t size = 0; size < sample.file.size(); ++size)
        EXPECT_THROW(TiffContainer().Read(sample.file.substr(0, size)), EmbeddedError) << size;

    // A directory that would overflow its count.
    TiffBuilder full(false);
    full.Patch(4, full.Long(full.Directory(std::vector<TestEntry>(0xFFFF, {1, kByte, 1, "a"}))));
    EXPECT_THROW(TiffContainer().Write(full.bytes, blocks), EmbeddedError);
    EXPECT_NO_THROW(TiffContainer().Write(full.bytes, Keywords(std::nullopt, std::nullopt, std::nullopt)));
}

}  // namespace
