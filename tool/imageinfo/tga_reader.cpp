#include <initializer_list>

#include "byte_order.h"
#include "readers.h"

namespace {

const std::size_t kHeaderSize = 18;

bool OneOf(int value, std::initializer_list<int> allowed) {
    for (const int a : allowed)
        if (value == a) return true;
    return false;
}

// TGA has no signature, so a file is taken for one only when the fields that
// describe its pixels hold values that belong together.
bool PlausibleHeader(const unsigned char* header) {
    const int colourMapType = header[1];
    const int imageType = header[2];
    const int mapEntryBits = header[7];
    const int pixelBits = header[16];
    const int interleaving = header[17] >> 6;
    if (colourMapType > 1 || interleaving == 3) return false;
    // A colour map may come with any type; only the colour-mapped ones need it.
    if (colourMapType == 1 && !OneOf(mapEntryBits, {8, 15, 16, 24, 32})) return false;
    switch (imageType) {
        case 1:  // colour-mapped, plain and run-length encoded
        case 9:
            return colourMapType == 1 && OneOf(pixelBits, {8, 16});
        case 2:  // true-colour
        case 10:
            return OneOf(pixelBits, {15, 16, 24, 32});
        case 3:  // grey
        case 11:
            return OneOf(pixelBits, {8, 16});
        default:
            return false;
    }
}

}  // namespace

// Every image type with pixels. The origin bits of the descriptor tell in
// which order the rows and columns are stored; the picture is shown upright
// all the same, so they are no orientation.
ImageHeaderResult ReadTga(FileBytes& bytes) {
    const unsigned char* data = bytes.Data();
    if (bytes.Size() < kHeaderSize || !PlausibleHeader(data)) return UnreadableHeader();
    return CheckedHeader(static_cast<std::int64_t>(LittleEndian(data + 12, 2)),
                         static_cast<std::int64_t>(LittleEndian(data + 14, 2)), 1);
}
