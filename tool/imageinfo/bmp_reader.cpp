#include <cstdlib>

#include "byte_order.h"
#include "readers.h"

namespace {

const std::size_t kFileHeaderSize = 14;

// The sizes of the info header that follows the file header: OS/2 1.x's core
// header (12 bytes); OS/2 2.x's, which may end after any of its fields from
// the 16th byte to the 64th; and Windows' versions 40, 52, 56, 108 and 124.
bool KnownInfoHeader(std::uint64_t size) {
    return size == 12 || (size >= 16 && size <= 64 && size % 2 == 0) || size == 108 || size == 124;
}

}  // namespace

// The size lies in the info header whatever the compression: an embedded JPEG
// or PNG has its size there too. The core header's sizes are 16-bit, the
// others' 32-bit; a negative height marks rows stored from the top down, and
// the image is shown upright either way.
ImageHeaderResult ReadBmp(FileBytes& bytes) {
    const unsigned char* data = bytes.Data();
    if (bytes.Size() < kFileHeaderSize + 4) return UnreadableHeader();
    const std::uint64_t infoSize = LittleEndian(data + kFileHeaderSize, 4);
    if (!KnownInfoHeader(infoSize) || bytes.Size() < kFileHeaderSize + infoSize) return UnreadableHeader();
    const unsigned char* info = data + kFileHeaderSize;
    if (infoSize == 12) return CheckedHeader(LittleEndian(info + 4, 2), LittleEndian(info + 6, 2), 1);
    const auto width = static_cast<std::int32_t>(LittleEndian(info + 4, 4));
    const auto height = static_cast<std::int32_t>(LittleEndian(info + 8, 4));
    return CheckedHeader(width, std::llabs(height), 1);
}
