#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tool/imageinfo/exif_orientation.h"

namespace {

using namespace std::string_literals;

std::string Segment(int marker, const std::string& payload) {
    const std::size_t length = payload.size() + 2;
    return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8), static_cast<char>(length)} +
           payload;
}

// A TIFF-structured block whose first directory holds one entry of the given
// tag, type and 16-bit value, in the given byte order.
std::string Tiff(bool bigEndian, int tag, int type, int value) {
    auto u16 = [&](int v) {
        const char high = static_cast<char>(v >> 8), low = static_cast<char>(v);
        return bigEndian ? std::string{high, low} : std::string{low, high};
    };
    auto u32 = [&](int v) { return bigEndian ? u16(0) + u16(v) : u16(v) + u16(0); };
    return std::string(bigEndian ? "MM" : "II") + u16(42) + u32(8) + u16(1) + u16(tag) + u16(type) + u32(1) +
           u16(value) + u16(0) + u32(0);
}

std::string Exif(const std::string& tiff) { return Segment(0xE1, "Exif\0\0"s + tiff); }

const std::string kStart = "\xFF\xD8"s;
const std::string kJfif = Segment(0xE0, "JFIF\0\x01\x01\0\0\x01\0\x01\0\0"s);
const std::string kScan = Segment(0xDA, std::string(10, '\0')) + "\x12\x34\xFF\xD9";

TEST(JpegExifOrientation, ReadsTheFirstDirectoryBeforeTheImageData) {
    const std::string rotated = Exif(Tiff(false, 274, 3, 6));
    struct Case {
        const char* what;
        std::string jpeg;
        int orientation;
    };
    const Case cases[] = {
        {"little-endian block after JFIF", kStart + kJfif + rotated + kScan, 6},
        {"big-endian block", kStart + Exif(Tiff(true, 274, 3, 8)) + kScan, 8},
        {"fill bytes before a marker", kStart + "\xFF\xFF" + rotated.substr(1) + kScan, 6},
        {"XMP segment before the EXIF one",
         kStart + Segment(0xE1, "http://ns.adobe.com/xap/1.0/\0<x/>"s) + rotated + kScan, 6},
        {"no EXIF block", kStart + kJfif + kScan, 1},
        {"EXIF block after the image data", kStart + kScan + rotated, 1},
        {"other tag only", kStart + Exif(Tiff(false, 272, 3, 6)) + kScan, 1},
        {"orientation as a long", kStart + Exif(Tiff(false, 274, 4, 6)) + kScan, 1},
        {"orientation out of range", kStart + Exif(Tiff(false, 274, 3, 9)) + kScan, 1},
        {"directory cut short", kStart + Exif(Tiff(false, 274, 3, 6).substr(0, 20)) + kScan, 1},
        {"directory offset beyond the block", kStart + Exif("II*\0\xFF\xFF\xFF\x7F"s) + kScan, 1},
        {"stream ends inside the EXIF segment", kStart + rotated.substr(0, 20), 1},
        {"stream ends inside a skipped segment", kStart + kJfif.substr(0, 8), 1},
        {"segment length below two", kStart + "\xFF\xE1\x00\x01"s + rotated, 1},
        {"not a JPEG stream", "II*\0"s + rotated, 1},
        {"empty", "", 1},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.jpeg);
        EXPECT_EQ(JpegExifOrientation(in), c.orientation) << c.what;
    }
}

}  // namespace
