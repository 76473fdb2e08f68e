#include "exif_orientation.h"

#include <cstdint>
#include <string>

namespace {

const int kOrientationTag = 274;
const int kShortType = 3;

class TiffBlock {
public:
    explicit TiffBlock(const std::string& bytes) : bytes_(bytes), bigEndian_(bytes.compare(0, 2, "MM") == 0) {}

    bool Fits(std::size_t offset, std::size_t size) const {
        return offset <= bytes_.size() && size <= bytes_.size() - offset;
    }
    std::uint32_t Read(std::size_t offset, int size) const {
        std::uint32_t value = 0;
        for (int i = 0; i < size; ++i) {
            const auto byte = static_cast<std::uint8_t>(bytes_[offset + (bigEndian_ ? i : size - 1 - i)]);
            value = value << 8 | byte;
        }
        return value;
    }

private:
    const std::string& bytes_;
    bool bigEndian_;
};

// The orientation entry of the first image directory of a TIFF-structured block.
int TiffOrientation(const std::string& bytes) {
    if (bytes.compare(0, 2, "II") != 0 && bytes.compare(0, 2, "MM") != 0) return 1;
    const TiffBlock tiff(bytes);
    if (!tiff.Fits(0, 8) || tiff.Read(2, 2) != 42) return 1;
    const std::size_t directory = tiff.Read(4, 4);
    if (!tiff.Fits(directory, 2)) return 1;
    const std::size_t entries = tiff.Read(directory, 2);
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t entry = directory + 2 + 12 * i;
        if (!tiff.Fits(entry, 12)) return 1;
        if (tiff.Read(entry, 2) != kOrientationTag) continue;
        if (tiff.Read(entry + 2, 2) != kShortType || tiff.Read(entry + 4, 4) < 1) return 1;
        const std::uint32_t orientation = tiff.Read(entry + 8, 2);
        return orientation >= 1 && orientation <= 8 ? static_cast<int>(orientation) : 1;
    }
    return 1;
}

int ReadByte(std::istream& in) { return in.get(); }

}  // namespace

int JpegExifOrientation(std::istream& jpeg) {
    if (ReadByte(jpeg) != 0xFF || ReadByte(jpeg) != 0xD8) return 1;
    const std::string exifName("Exif\0\0", 6);
    for (;;) {
        if (ReadByte(jpeg) != 0xFF) return 1;
        int marker = ReadByte(jpeg);
        while (marker == 0xFF) marker = ReadByte(jpeg);  // fill bytes
        // The image data begins, or the stream ends: no EXIF block before it.
        if (marker < 0 || marker == 0xDA || marker == 0xD9) return 1;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        const int high = ReadByte(jpeg), low = ReadByte(jpeg);
        if (low < 0) return 1;
        const int length = high << 8 | low;
        if (length < 2) return 1;
        const std::size_t size = static_cast<std::size_t>(length - 2);
        if (marker != 0xE1) {
            if (!jpeg.ignore(static_cast<std::streamsize>(size)) || static_cast<std::size_t>(jpeg.gcount()) != size)
                return 1;
            continue;
        }
        std::string segment(size, '\0');
        if (!jpeg.read(segment.data(), static_cast<std::streamsize>(size))) return 1;
        if (segment.compare(0, exifName.size(), exifName) == 0) return TiffOrientation(segment.substr(exifName.size()));
    }
}
