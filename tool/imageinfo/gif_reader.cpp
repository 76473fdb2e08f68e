#include "byte_order.h"
#include "readers.h"

namespace {

const std::uint64_t kScreenDescriptorEnd = 13;

// The size of the first image descriptor, found past the global colour table
// and the extension blocks before it; false when the file ends first.
bool FirstImageSize(FileBytes& bytes, std::uint64_t& width, std::uint64_t& height) {
    unsigned char flags = 0;
    if (!bytes.ReadAt(10, 1, &flags)) return false;
    std::uint64_t at = kScreenDescriptorEnd;
    if (flags & 0x80) at += 3u << ((flags & 7) + 1);
    while (at < kLargestHeader) {
        unsigned char introducer = 0;
        if (!bytes.ReadAt(at, 1, &introducer)) return false;
        if (introducer == 0x2C) {
            unsigned char descriptor[8];
            if (!bytes.ReadAt(at + 1, 8, descriptor)) return false;
            width = LittleEndian(descriptor + 4, 2);
            height = LittleEndian(descriptor + 6, 2);
            return true;
        }
        if (introducer != 0x21) return false;  // the trailer, or damage
        at += 2;                               // the introducer and the label
        for (unsigned char length = 1; length != 0 && at < kLargestHeader; at += 1 + length)
            if (!bytes.ReadAt(at, 1, &length)) return false;
    }
    return false;
}

}  // namespace

// The logical screen's size: the canvas the frames are placed on, which
// viewers show. Some encoders leave it zero; then the first image is all there
// is to show.
ImageHeaderResult ReadGif(FileBytes& bytes) {
    const unsigned char* data = bytes.Data();
    if (bytes.Size() < kScreenDescriptorEnd) return UnreadableHeader();
    std::uint64_t width = LittleEndian(data + 6, 2);
    std::uint64_t height = LittleEndian(data + 8, 2);
    if ((width == 0 || height == 0) && !FirstImageSize(bytes, width, height)) return UnreadableHeader();
    return CheckedHeader(static_cast<std::int64_t>(width), static_cast<std::int64_t>(height), 1);
}
