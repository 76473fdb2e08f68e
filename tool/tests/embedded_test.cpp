#include <gtest/gtest.h>

#include <zlib.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tool/embedded/bytes.h"
#include "tool/embedded/decompress.h"
#include "tool/embedded/formats.h"
#include "tool/embedded/iptc_record.h"
#include "tool/embedded/jpeg_container.h"
#include "tool/embedded/jxl_container.h"
#include "tool/embedded/keyword_update.h"
#include "tool/embedded/md5.h"
#include "tool/embedded/photoshop_resources.h"
#include "tool/embedded/png_container.h"
#include "tool/embedded/psd_container.h"
#include "tool/embedded/tiff_container.h"
#include "tool/embedded/webp_container.h"
#include "tool/embedded/xmp_split.h"
#include "tool/imageinfo/exiv2_setup.h"
#include "tool/keywords/xmp_packet.h"

namespace {

using namespace std::string_literals;

std::string DataSet(int record, int number, const std::string& value) {
    std::string out = {'\x1C', static_cast<char>(record), static_cast<char>(number)};
    AppendBig16(out, static_cast<std::uint32_t>(value.size()));
    return out + value;
}

std::string Resource(std::uint16_t id, const std::string& data) {
    std::string out = "8BIM";
    AppendBig16(out, id);
    out += "\0\0"s;
    AppendBig32(out, static_cast<std::uint32_t>(data.size()));
    out += data;
    if (data.size() % 2) out += '\0';
    return out;
}

std::string Segment(unsigned char marker, const std::string& payload) {
    std::string out = {'\xFF', static_cast<char>(marker)};
    AppendBig16(out, static_cast<std::uint32_t>(payload.size() + 2));
    return out + payload;
}

// A 16x8 baseline JPEG's frame and scan, without the entropy-coded data's meaning.
std::string Jpeg(const std::string& segments) {
    const std::string frame = "\x08\x00\x08\x00\x10\x01\x01\x11\x00"s;
    const std::string scan = "\x01\x01\x00\x00\x3F\x00"s;
    return "\xFF\xD8"s + segments + Segment(0xC0, frame) + Segment(0xDA, scan) + "\x12\x34\xFF\x00\x56"s +
           "\xFF\xD9"s;
}

std::string Photoshop(const std::string& resources) { return Segment(0xED, "Photoshop 3.0\0"s + resources); }

TEST(IptcRecord, KeywordsGoInOrderWithTheUtf8DeclarationAndOthersKeepTheirBytes) {
    const std::string caption = DataSet(2, 120, "A caption");
    IptcRecord record(DataSet(2, 0, "\0\4"s) + DataSet(2, 25, "old") + caption);
    EXPECT_EQ(record.Keywords(), std::vector<std::string>{"old"});
    record.SetKeywords({"old", "横長"});
    EXPECT_EQ(record.Bytes(), DataSet(1, 0, "\0\4"s) + DataSet(1, 90, "\x1B%G") + DataSet(2, 0, "\0\4"s) +
                                  DataSet(2, 25, "old") + DataSet(2, 25, "横長") + caption);
    EXPECT_EQ(record.Others(), std::vector<std::string>{caption});

    IptcRecord empty;
    empty.SetKeywords({});
    EXPECT_TRUE(empty.Empty()) << "nothing but the declaration";
}

TEST(IptcRecord, TextsInAnotherCharacterSetAreRefused) {
    const std::string cases[] = {
        DataSet(1, 90, "\x1B%/I") + DataSet(2, 25, "abc"),  // declared otherwise
        DataSet(2, 25, "caf\xE9"),                            // Latin-1, undeclared
        DataSet(2, 120, "\x82\xA0"),                          // Shift-JIS in a caption
    };
    for (const std::string& bytes : cases) EXPECT_THROW(IptcRecord(bytes).Keywords(), EmbeddedError);
    EXPECT_THROW(IptcRecord("\x1C\x02\x19\x00\x09short"s), EmbeddedError) << "cut short";
    EXPECT_NO_THROW(IptcRecord(DataSet(2, 200, "\x82\xA0")).Keywords()) << "binary datasets are not texts";
}

TEST(PhotoshopResources, UnchangedResourcesKeepTheirBytes) {
    const std::string odd = Resource(0x0409, "abc");
    // The last resource's pad byte is often missing.
    const std::string lastWithoutPad = Resource(0x03ED, "xyz").substr(0, 12 + 3);
    PhotoshopResources resources(odd + lastWithoutPad);
    EXPECT_EQ(resources.Bytes(), odd + lastWithoutPad);
    resources.Set(PhotoshopResources::kIptc, "iim");
    EXPECT_EQ(resources.Bytes(), odd + lastWithoutPad + "\0"s + Resource(0x0404, "iim"));
    EXPECT_EQ(resources.Find(0x0404), "iim");
    resources.Remove(0x0404);
    EXPECT_EQ(resources.Others(), PhotoshopResources(odd + lastWithoutPad).Others());
    EXPECT_THROW(PhotoshopResources("8BIM\x04\x04\0\0\0\0\0\x10"s), EmbeddedError) << "cut short";
    EXPECT_THROW(PhotoshopResources(Resource(0x0404, "a") + Resource(0x0404, "b")), EmbeddedError) << "twice";
}

TEST(PhotoshopResources, ATakenResourceGoesBackWhereItWas) {
    const std::string a = Resource(0x03ED, "a"), b = Resource(0x0409, "bb"), iptc = Resource(0x0404, "iim");
    const std::string xmp = Resource(0x0424, "<x/>");
    // The resources, and where the XMP goes back once the IPTC record is set:
    // in its place among the others, the record where it was or at the end.
    const struct {
        std::string before, after;
    } cases[] = {
        {a + xmp + b, a + xmp + b + iptc},
        {xmp + a + b, xmp + a + b + iptc},
        {a + b + xmp, a + b + iptc + xmp},
        {a + iptc + xmp + b, a + iptc + xmp + b},
        {a + b, a + b + iptc + xmp},  // none before: at the end
    };
    for (const auto& [before, after] : cases) {
        PhotoshopResources resources(before);
        const auto taken = resources.Take(PhotoshopResources::kXmp);
        resources.Set(PhotoshopResources::kIptc, "iim");
        resources.Put(PhotoshopResources::kXmp, "<x/>", taken ? taken->othersBefore : 99);
        EXPECT_EQ(resources.Bytes(), after) << before;
    }
    // A last resource without its pad stays last, so that taking the new one out gives it back as it was.
    const std::string unpadded = Resource(0x03ED, "odd").substr(0, 15);
    PhotoshopResources resources(a + unpadded);
    resources.Put(PhotoshopResources::kXmp, "<x/>", 99);
    EXPECT_EQ(resources.Bytes(), a + xmp + unpadded);
}

TEST(Md5, KnownDigest) { EXPECT_EQ(Md5Hex("abc"), "900150983CD24FB0D6963F7D28E17F72"); }

TEST(JpegContainer, PhotoshopResourcesLargerThanASegmentGoOnInTheNext) {
    const JpegContainer jpeg;
    const std::string file = Jpeg(Segment(0xE0, "JFIF\0\1\1\0\0\1\0\1\0\0"s));
    KeywordBlocks blocks;
    blocks.photoshop = Resource(0x0FA0, std::string(100000, 'p'));
    const std::string written = jpeg.Write(file, blocks);
    EXPECT_EQ(jpeg.Read(written).photoshop, blocks.photoshop);
    std::size_t segments = 0;
    for (std::size_t at = written.find("Photoshop 3.0"); at != std::string::npos;
         at = written.find("Photoshop 3.0", at + 1))
        ++segments;
    EXPECT_EQ(segments, 2u);
    EXPECT_EQ(jpeg.Blocks(written).size(), jpeg.Blocks(file).size());
}

TEST(JpegContainer, RefusesWhatItCannotWriteWhole) {
    const JpegContainer jpeg;
    const std::string file = Jpeg("");
    KeywordBlocks blocks;
    blocks.xmp = std::string(JpegContainer::kXmpLimit + 1, ' ');
    EXPECT_THROW(jpeg.Write(file, blocks), EmbeddedError) << "never a segment over its limit";
    EXPECT_THROW(jpeg.Read(file.substr(0, file.size() - 3)), EmbeddedError) << "cut in the image data";
    EXPECT_THROW(jpeg.Read(file.substr(0, 20)), EmbeddedError) << "cut in a segment";

    // Extended XMP chunks that do not make up the packet their XMP names.
    const std::string guid(32, 'A');
    std::string chunk = "http://ns.adobe.com/xmp/extension/\0"s + guid;
    AppendBig32(chunk, 10);
    AppendBig32(chunk, 4);
    const std::string broken =
        Jpeg(Segment(0xE1, "http://ns.adobe.com/xap/1.0/\0xmpNote:HasExtendedXMP=\""s + guid + "\"") +
             Segment(0xE1, chunk + "rest"));
    EXPECT_THROW(jpeg.Read(broken), EmbeddedError);
}

TEST(JpegContainer, AnMpfIndexWhoseImageTableLiesOverItsEntriesIsKeptAsItIs) {
    // Its table of images (B002: 50 bytes at 32) begins inside its own
    // entries: the first image's offset is B002's count and place too.
    const std::string mpf = "MPF\0MM\0*\0\0\0\x08\0\x03"s + "\xB0\0\0\x07\0\0\0\x04" "0100"s +
                            "\xB0\x01\0\x04\0\0\0\x01\0\0\0\x02"s + "\xB0\x02\0\x07\0\0\0\x32\0\0\0\x20"s +
                            "\0\0\0\0\x20\x03\0\0\0\0\x25\x27\0\0\0\0\0\0\0\0\0\x02\0\x02\0\0\x03\x57\0\0\x23\xF6\0\0\0\0"s;
    const std::string file =
        Jpeg(Segment(0xE2, mpf) + Segment(0xE1, "http://ns.adobe.com/xap/1.0/\0"s + std::string(600, ' ')));
    const JpegContainer jpeg;
    KeywordBlocks blocks;
    blocks.xmp = "<x/>";
    const std::string written = jpeg.Write(file, blocks);
    EXPECT_NE(written.find(Segment(0xE2, mpf)), std::string::npos);
    const std::vector<Block> old = jpeg.Blocks(file), now = jpeg.Blocks(written);
    ASSERT_EQ(now.size(), old.size());
    for (std::size_t i = 0; i < old.size(); ++i) EXPECT_EQ(now[i].bytes, old[i].bytes) << old[i].name;
}

TEST(JpegContainer, ExtendedXmpKeepsTheNameItsPacketGivesIt) {
    const JpegContainer jpeg;
    // Another writer's name, not the extension's MD5 digest: readers look
    // for the chunks by the name the packet gives.
    const std::string guid(32, 'A');
    const std::string extension = "<x:xmpmeta/>";
    std::string chunk = "http://ns.adobe.com/xmp/extension/\0"s + guid;
    AppendBig32(chunk, static_cast<std::uint32_t>(extension.size()));
    AppendBig32(chunk, 0);
    const std::string file =
        Jpeg(Segment(0xE1, "http://ns.adobe.com/xap/1.0/\0xmpNote:HasExtendedXMP=\""s + guid + "\"") +
             Segment(0xE1, chunk + extension));
    const KeywordBlocks blocks = jpeg.Read(file);
    ASSERT_EQ(blocks.extendedXmp, extension);
    const std::string written = jpeg.Write(file, blocks);
    EXPECT_EQ(jpeg.Read(written).extendedXmp, extension);
    EXPECT_EQ(written, file);
}

TEST(PngContainer, ReadsACompressedPacketAndWritesItBeforeTheImageData) {
    const std::string packet = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>";
    uLongf length = compressBound(packet.size());
    std::string compressed(length, '\0');
    compress(reinterpret_cast<Bytef*>(compressed.data()), &length, reinterpret_cast<const Bytef*>(packet.data()),
             packet.size());
    compressed.resize(length);
    const auto chunk = [](const std::string& type, const std::string& data) {
        std::string out;
        AppendBig32(out, static_cast<std::uint32_t>(data.size()));
        const std::string body = type + data;
        AppendBig32(out.append(body), static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                                        static_cast<uInt>(body.size()))));
        return out;
    };
    const std::string header = chunk("IHDR", "\0\0\0\x10\0\0\0\x08\x08\x02\0\0\0"s);
    const std::string data = chunk("IDAT", "pixels");
    const std::string end = chunk("IEND", "");
    const std::string file = "\x89PNG\r\n\x1A\n"s + header + data +
                             chunk("iTXt", "XML:com.adobe.xmp\0\1\0\0\0"s + compressed) + end;
    const PngContainer png;
    EXPECT_EQ(png.Read(file).xmp, packet);
    KeywordBlocks blocks;
    blocks.xmp = "new";
    EXPECT_EQ(png.Write(file, blocks), "\x89PNG\r\n\x1A\n"s + header + chunk("iTXt", "XML:com.adobe.xmp\0\0\0\0\0new"s) +
                                           data + end);
}

TEST(WebpContainer, ASimpleFileGainsItsCanvasFromTheBitstream) {
    // VP8L: signature, then 14 bits of width less one (99), of height less one (49), the alpha hint.
    std::string bitstream = "\x2F"s;
    AppendLittle32(bitstream, 99 | 49 << 14 | 1u << 28);
    bitstream += "pixels";
    std::string file = "RIFF....WEBPVP8L"s;
    AppendLittle32(file, static_cast<std::uint32_t>(bitstream.size()));
    file += bitstream + "\0"s;  // the chunk's pad byte
    std::string size;
    AppendLittle32(size, static_cast<std::uint32_t>(file.size() - 8));
    file.replace(4, 4, size);

    const WebpContainer webp;
    KeywordBlocks blocks;
    blocks.xmp = "xmp";
    const std::string written = webp.Write(file, blocks);
    std::string vp8x = "VP8X\x0A\0\0\0\x14\0\0\0"s;  // alpha and XMP
    vp8x += "\x63\0\0\x31\0\0"s;
    EXPECT_EQ(written.substr(12, vp8x.size()), vp8x);
    EXPECT_EQ(Little32(written, 4), written.size() - 8);
    EXPECT_EQ(webp.Read(written).xmp, "xmp");
    EXPECT_EQ(written.substr(written.size() - 12), "XMP \x03\0\0\0xmp\0"s);
}

// A PSD or PSB (version 2) file of these image resources, its other sections marked.
std::string Psd(const std::string& resources, int version = 1) {
    std::string file = "8BPS"s + (version == 1 ? "\0\1"s : "\0\2"s) + std::string(6, '\0') + "\0\3\0\0\0\x06\0\0\0\x08\0\x08\0\3"s;
    AppendBig32(file, 4);
    file += "cmod";
    AppendBig32(file, static_cast<std::uint32_t>(resources.size()));
    file += resources;
    if (version == 2) AppendBig32(file, 0);
    AppendBig32(file, 6);
    return file + "layers" + "\0\0image data";
}

TEST(PsdContainer, XmpAmongTheResourcesAndEveryOtherSectionAsItWas) {
    const PsdContainer psd;
    const std::string first = Resource(0x03ED, "abc"), second = "MeSa\x03\xE8\0\0\0\0\0\x01z\0"s;
    const std::string other = first + second;
    for (const int version : {1, 2}) {
        const std::string file = Psd(first + Resource(0x0424, "old") + second, version);
        const KeywordBlocks blocks = psd.Read(file);
        EXPECT_EQ(blocks.xmp, "old");
        EXPECT_EQ(blocks.photoshop, other);
        EXPECT_EQ(psd.Write(file, blocks), file) << "version " << version;
        KeywordBlocks changed = blocks;
        changed.xmp = "a longer packet";
        const std::string written = psd.Write(file, changed);
        EXPECT_EQ(written, Psd(first + Resource(0x0424, "a longer packet") + second, version));
        EXPECT_EQ(psd.Blocks(written).size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(psd.Blocks(written)[i].bytes, psd.Blocks(file)[i].bytes);
        changed.xmp.reset();
        EXPECT_EQ(psd.Write(file, changed), Psd(other, version));
    }
    const std::string file = Psd(Resource(0x0424, "a") + Resource(0x0424, "b"));
    EXPECT_THROW(psd.Read(file), EmbeddedError) << "two packets";
    EXPECT_THROW(psd.Read(file.substr(0, file.size() - 20)), EmbeddedError) << "cut short";
}

// A JPEG XL container of these boxes.
std::string Box(const std::string& type, const std::string& content) {
    std::string out;
    AppendBig32(out, static_cast<std::uint32_t>(8 + content.size()));
    return out + type + content;
}
const std::string kJxlStart = "\0\0\0\x0CJXL \x0D\x0A\x87\x0A"s + Box("ftyp", "jxl \0\0\0\0jxl "s);
// An 8x6 grey image, as cjxl -d 0 codes it.
const std::string kCodestream =
    "\xFF\x0A\x28\x30\x10\x54\xEE\xAD\x22\x08\x08\x02\x01\x00\x3C\x00\x4B\x18\x8B\x15\xC2\x41\x01\x4E\x3E"
    "\x00\x00\x00\x00\x00\x00"s;

TEST(JxlContainer, XmpReplacedInPlaceOrAddedAfterTheCodestream) {
    const JxlContainer jxl;
    KeywordBlocks blocks;
    blocks.xmp = "<new/>";
    const std::string exif = Box("Exif", "\0\0\0\0II*\0"s);
    const std::string parts = Box("jxlp", "\0\0\0\0"s + "\xFF\x0A"s) + Box("jbrd", "x") + Box("jxlp", "\x80\0\0\x01rest"s);
    // Before, after.
    const std::pair<std::string, std::string> cases[] = {
        {kCodestream, kJxlStart + Box("xml ", "<new/>") + Box("jxlc", kCodestream)},
        {kJxlStart + Box("xml ", "<old packet/>") + Box("jxlc", kCodestream) + exif,
         kJxlStart + Box("xml ", "<new/>") + Box("jxlc", kCodestream) + exif},
        {kJxlStart + parts + exif, kJxlStart + parts + Box("xml ", "<new/>") + exif},
        // A codestream box to the end of the file gets its size.
        {kJxlStart + "\0\0\0\0jxlc"s + kCodestream, kJxlStart + Box("jxlc", kCodestream) + Box("xml ", "<new/>")},
    };
    for (const auto& [before, after] : cases) {
        const std::string written = jxl.Write(before, blocks);
        EXPECT_EQ(written, after);
        EXPECT_EQ(jxl.Read(written).xmp, "<new/>");
        const std::vector<Block> old = jxl.Blocks(before), now = jxl.Blocks(written);
        ASSERT_EQ(old.size(), now.size());
        for (std::size_t i = 0; i < old.size(); ++i) EXPECT_EQ(old[i].name + ": " + std::string(old[i].bytes),
                                                                now[i].name + ": " + std::string(now[i].bytes));
    }
    EXPECT_EQ(jxl.Write(kCodestream, KeywordBlocks()), kCodestream) << "no XMP: left bare";
    EXPECT_THROW(jxl.Read(kJxlStart + Box("xml ", "a") + Box("xml ", "b") + Box("jxlc", kCodestream)), EmbeddedError);
    EXPECT_THROW(jxl.Read(kJxlStart + Box("jxlc", kCodestream) + "\0\0"s), EmbeddedError) << "bytes after the boxes";
}

TEST(JxlContainer, ABrotliBoxIsReadAndReplacedByAPlainOne) {
    // "<x/>" compressed by brotli -c.
    const std::string compressed = "\x8f\x01\x80\x3c\x78\x2f\x3e\x03"s;
    const std::string file = kJxlStart + Box("brob", "xml " + compressed) + Box("brob", "Exif" + compressed) +
                             Box("jxlc", kCodestream);
    const JxlContainer jxl;
    KeywordBlocks blocks = jxl.Read(file);
    EXPECT_EQ(blocks.xmp, "<x/>");
    blocks.xmp = "<y/>";
    EXPECT_EQ(jxl.Write(file, blocks), kJxlStart + Box("xml ", "<y/>") + Box("brob", "Exif" + compressed) +
                                           Box("jxlc", kCodestream));
    EXPECT_THROW(jxl.Read(kJxlStart + Box("brob", "xml " + compressed.substr(0, 5)) + Box("jxlc", kCodestream)),
                 EmbeddedError) << "cut short";
}

TEST(Decompress, AStreamIsTakenWithinItsBoundAndToItsEnd) {
    const auto deflated = [](const std::string& data, int window) {
        z_stream stream{};
        deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, window, 8, Z_DEFAULT_STRATEGY);
        std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        stream.avail_in = static_cast<uInt>(data.size());
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = static_cast<uInt>(out.size());
        deflate(&stream, Z_FINISH);
        out.resize(stream.total_out);
        deflateEnd(&stream);
        return out;
    };
    const std::string packet = "<x:xmpmeta/>";
    // "<x/>" compressed by brotli -c.
    const std::string brotli = "\x8f\x01\x80\x3c\x78\x2f\x3e\x03"s;
    const struct {
        const char* what;
        std::string data;
        Compression compression;
        std::optional<std::string> bytes;
        std::size_t used;
    } cases[] = {
        {"zlib's format, then other bytes", deflated(packet, 15) + "rest", Compression::Zlib, packet,
         deflated(packet, 15).size()},
        {"a raw deflate stream", deflated(packet, -15), Compression::RawDeflate, packet, deflated(packet, -15).size()},
        {"Brotli", brotli, Compression::Brotli, "<x/>", brotli.size()},
        {"cut short", deflated(packet, 15).substr(0, 6), Compression::Zlib, std::nullopt, 0},
        {"Brotli cut short", brotli.substr(0, 5), Compression::Brotli, std::nullopt, 0},
        {"a raw stream taken for zlib's", deflated(packet, -15), Compression::Zlib, std::nullopt, 0},
        {"a byte more than the bound", deflated(std::string(kLargestPacket + 1, ' '), 15), Compression::Zlib,
         std::nullopt, 0},
    };
    for (const auto& c : cases) {
        const std::optional<Decompressed> got = Decompress(c.data, c.compression);
        EXPECT_EQ(got ? std::optional<std::string>(got->bytes) : std::nullopt, c.bytes) << c.what;
        if (got) {
            EXPECT_EQ(got->used, c.used) << c.what;
        }
    }
}

TEST(FormatOf, IsoMediaFilesByTheirBrands) {
    const struct {
        std::string brands;  // major, then compatible
        std::string name;
    } cases[] = {
        {"heic" "mif1", "HEIF"}, {"mif1" "avif", "AVIF"}, {"avis" "msf1", "AVIF"},
        {"avio" "mif1", "AVIF"}, {"crx " "isom", "camera raw"}, {"isom" "mp41", "video"},
    };
    for (const auto& c : cases) {
        const std::string head = Box("ftyp", c.brands.substr(0, 4) + "\0\0\0\0"s + c.brands.substr(4));
        EXPECT_EQ(FormatOf(head, "a.heic").name, c.name) << c.brands;
    }
}

// An 8x6 grey little-endian TIFF of one strip, with these keyword blocks.
std::string Tiff(const KeywordBlocks& blocks) {
    std::string file = "II*\0\x38\0\0\0"s + std::string(48, '\x80');
    const std::uint16_t entries[][2] = {{256, 8}, {257, 6}, {258, 8}, {259, 1}, {262, 1},
                                        {273, 8}, {277, 1}, {278, 6}, {279, 48}};
    file += "\x09\0"s;
    for (const auto& [tag, value] : entries) {
        std::string entry(12, '\0');
        entry[0] = static_cast<char>(tag & 0xFF);
        entry[1] = static_cast<char>(tag >> 8);
        entry[2] = 3;  // SHORT
        entry[4] = 1;
        entry[8] = static_cast<char>(value);
        file += entry;
    }
    file += std::string(4, '\0');
    return TiffContainer().Write(file, blocks);
}

class UpdateKeywordsTest : public ::testing::Test {
protected:
    void SetUp() override { PrepareExiv2(); }

    const Keyword landscape = *AttributeKeyword("形状\\向き", "横長");
    const EmbeddedFormat format{"JPEG", &jpeg, IptcPlace::Photoshop, JpegContainer::kXmpLimit};
    const JpegContainer jpeg;

    std::vector<std::string> Subjects(const std::string& file) {
        return XmpList(ParseXmp(*jpeg.Read(file).xmp), "Xmp.dc.subject", "dc:subject");
    }
    std::vector<std::string> IptcKeywords(const std::string& file) {
        return IptcRecord(*PhotoshopResources(*jpeg.Read(file).photoshop).Find(0x0404)).Keywords();
    }
};

TEST_F(UpdateKeywordsTest, IptcKeywordsGoIntoXmpUnlessTheDigestSaysXmpHasThem) {
    const std::string iim = DataSet(2, 25, "harbour");
    const std::string xmp = Segment(0xE1, "http://ns.adobe.com/xap/1.0/\0"s +
                                              SerializeXmp(Exiv2::XmpData(), XmpForm::InFile));
    const KeywordMerge merge({landscape}, false);
    // Without a digest, the IPTC keyword is the user's, unknown to the XMP.
    const EmbeddedChange undigested = UpdateKeywords(format, Jpeg(xmp + Photoshop(Resource(0x0404, iim))), merge,
                                                     {landscape});
    EXPECT_EQ(Subjects(undigested.file), (std::vector<std::string>{"harbour", "横長"}));
    EXPECT_EQ(IptcKeywords(undigested.file), (std::vector<std::string>{"harbour", "横長"}));
    // With the record's digest, the XMP was written with it: what it lacks was removed there.
    const EmbeddedChange digested = UpdateKeywords(
        format, Jpeg(xmp + Photoshop(Resource(0x0404, iim) + Resource(0x0425, Md5(iim)))), merge, {landscape});
    EXPECT_EQ(Subjects(digested.file), std::vector<std::string>{"横長"});
    EXPECT_EQ(IptcKeywords(digested.file), std::vector<std::string>{"横長"});
    EXPECT_EQ(PhotoshopResources(*jpeg.Read(digested.file).photoshop).Find(0x0425),
              Md5(*PhotoshopResources(*jpeg.Read(digested.file).photoshop).Find(0x0404)));
}

TEST_F(UpdateKeywordsTest, IptcKeywordsThatXmpCannotHoldAreRefusedBeforeAWrite) {
    // A control character, DEL (which the XMP toolkit does not read back) and a non-character.
    for (const std::string& keyword : {"a\x01"s, "ua\x7F"s, "a\xEF\xBF\xBE"s}) {
        const std::string file =
            Jpeg(Photoshop(Resource(0x0404, DataSet(1, 90, "\x1B%G") + DataSet(2, 25, keyword))));
        try {
            UpdateKeywords(format, file, KeywordMerge({landscape}, false), {landscape});
            ADD_FAILURE() << "written: " << keyword;
        } catch (const VerificationError& e) {
            ADD_FAILURE() << e.what();
        } catch (const EmbeddedError& e) {
            EXPECT_NE(std::string(e.what()).find("which XMP cannot hold"), std::string::npos) << e.what();
        }
    }
}

TEST_F(UpdateKeywordsTest, AKeywordTooLongForIptcStaysInXmpWhole) {
    // 63 bytes, then a character of three: 66 bytes, never cut to 64.
    const Keyword longOne = *AttributeKeyword("", std::string(63, 'a') + "長");
    const Keyword fits = *AttributeKeyword("", std::string(61, 'a') + "長");
    const EmbeddedChange change =
        UpdateKeywords(format, Jpeg(""), KeywordMerge({longOne, fits}, false), {longOne, fits});
    EXPECT_EQ(change.xmpOnly, std::vector<std::string>{longOne.name});
    EXPECT_EQ(Subjects(change.file), (std::vector<std::string>{longOne.name, fits.name}));
    EXPECT_EQ(IptcKeywords(change.file), std::vector<std::string>{fits.name});
}

TEST_F(UpdateKeywordsTest, TiffKeepsThePhotoshopCopyOfItsIptcRecordInStepWhereThereIsOne) {
    const TiffContainer tiff;
    const EmbeddedFormat tiffFormat{"TIFF", &tiff, IptcPlace::Separate, 0, false};
    const KeywordMerge merge({landscape}, false);
    const std::string iim = DataSet(2, 25, "harbour");
    const std::string other = Resource(0x03ED, "resolution");
    const auto update = [&](const std::optional<std::string>& record, const std::string& resources) {
        KeywordBlocks blocks;
        blocks.iptc = record;
        blocks.photoshop = resources;
        const KeywordBlocks written = tiff.Read(UpdateKeywords(tiffFormat, Tiff(blocks), merge, {landscape}).file);
        EXPECT_EQ(IptcRecord(*written.iptc).Keywords(), (std::vector<std::string>{"harbour", "横長"}));
        const PhotoshopResources now(*written.photoshop);
        EXPECT_EQ(now.Find(0x0425), Md5(*written.iptc));
        EXPECT_EQ(now.Others(), PhotoshopResources(other).Others());
        return std::make_pair(*written.iptc, now.Find(0x0404));
    };
    // A copy follows the record; none is made where there was none.
    const auto [record, copy] = update(iim, other + Resource(0x0404, iim));
    EXPECT_EQ(copy, record);
    EXPECT_EQ(update(iim, other).second, std::nullopt);
    // A record among the resources alone is the file's record, and gains the tag of its own.
    EXPECT_EQ(update(std::nullopt, other + Resource(0x0404, iim)).second, record);
    // Two records that differ: which one readers see is unknown, so the file is left alone.
    KeywordBlocks differing;
    differing.iptc = iim;
    differing.photoshop = other + Resource(0x0404, DataSet(2, 25, "quay"));
    EXPECT_THROW(UpdateKeywords(tiffFormat, Tiff(differing), merge, {landscape}), EmbeddedError);
}

TEST_F(UpdateKeywordsTest, JpegReconstructionDataKeepsTheXmpPacketsSize) {
    const JxlContainer jxl;
    const EmbeddedFormat jxlFormat{"JPEG XL", &jxl};
    Exiv2::XmpData data;
    data["Xmp.dc.format"] = "image/jpeg";
    const std::string packet = SerializeXmp(data, XmpForm::InFile);
    const auto file = [&](const std::string& xmp) {
        return kJxlStart + Box("jxlp", "\0\0\0\0"s + kCodestream.substr(0, 2)) + Box("jbrd", "x") +
               Box("xml ", xmp) + Box("jxlp", "\x80\0\0\x01"s + kCodestream.substr(2));
    };
    const KeywordMerge merge({landscape}, true);
    EXPECT_EQ(jxl.PacketPlace(file(packet))->size, packet.size());
    // Padding makes up for the keywords, either way.
    const EmbeddedChange tagged = UpdateKeywords(jxlFormat, file(packet), merge, {landscape});
    const std::string written = *jxl.Read(tagged.file).xmp;
    EXPECT_EQ(written.size(), packet.size());
    EXPECT_EQ(XmpList(ParseXmp(written), "Xmp.dc.subject", "dc:subject"), std::vector<std::string>{"横長"});
    const EmbeddedChange untagged = UpdateKeywords(jxlFormat, tagged.file, merge, {});
    EXPECT_EQ(jxl.Read(untagged.file).xmp->size(), packet.size()) << "not removed: the JPEG needs its segment";
    EXPECT_EQ(ParseXmp(*jxl.Read(untagged.file).xmp).count(), 1);
    // A packet that held nothing but the keywords stays, empty.
    Exiv2::XmpData ours;
    for (const KeywordProperty& property : kKeywordProperties)
        SetXmpList(ours, property.key, {ParseXmp(written).findKey(Exiv2::XmpKey(property.key))->toString(0)});
    const std::string onlyOurs = SerializeXmp(ours, XmpForm::InFile);
    const std::string emptied = *jxl.Read(UpdateKeywords(jxlFormat, file(onlyOurs), merge, {}).file).xmp;
    EXPECT_EQ(emptied.size(), onlyOurs.size());
    EXPECT_TRUE(ParseXmp(emptied).empty());

    KeywordBlocks other;
    other.xmp = packet + " ";
    EXPECT_THROW(jxl.Write(file(packet), other), NotWritten);
    // No room for the keywords: skipped, not an error.
    const std::string tight = SerializeXmp(data, XmpForm::InFileTight);
    EXPECT_THROW(UpdateKeywords(jxlFormat, file(tight), merge, {landscape}), NotWritten);
}

}  // namespace
