#include <algorithm>
#include <limits>
#include <vector>

#include "byte_order.h"
#include "readers.h"

namespace {

const int kNewSubfileType = 254;
const int kImageWidth = 256;
const int kImageLength = 257;
const int kOrientation = 274;
const int kSubIfds = 330;

const std::size_t kEntrySize = 20;
// More entries than any directory needs, or sub-directories than any camera
// writes, mean a damaged file.
const std::uint64_t kMostEntries = 4096;
const std::size_t kMostSubIfds = 16;

struct Directory {
    std::int64_t width = -1;
    std::int64_t height = -1;
    std::uint64_t subfileType = 0;
    int orientation = 1;
    std::vector<std::uint64_t> subIfds;
};

int TypeSize(std::uint64_t type) {
    switch (type) {
        case 3:  // SHORT
            return 2;
        case 4:   // LONG
        case 13:  // IFD
            return 4;
        case 16:  // LONG8
        case 18:  // IFD8
            return 8;
        default:
            return 0;
    }
}

// The directories of a BigTIFF file: TIFF with 64-bit offsets and counts, in
// either byte order.
class BigTiff {
public:
    explicit BigTiff(FileBytes& bytes) : bytes_(bytes), bigEndian_(bytes.Data()[0] == 'M') {}

    std::uint64_t Number(const unsigned char* at, int size) const {
        return bigEndian_ ? BigEndian(at, size) : LittleEndian(at, size);
    }

    bool ReadDirectory(std::uint64_t offset, Directory& directory) {
        unsigned char countBytes[8];
        if (!ReadAt(offset, sizeof countBytes, countBytes)) return false;
        const std::uint64_t count = Number(countBytes, 8);
        if (count == 0 || count > kMostEntries) return false;
        std::vector<unsigned char> entries(static_cast<std::size_t>(count) * kEntrySize);
        if (!ReadAt(offset + 8, entries.size(), entries.data())) return false;
        for (std::size_t at = 0; at < entries.size(); at += kEntrySize) {
            const unsigned char* entry = entries.data() + at;
            std::vector<std::uint64_t> values;
            const std::uint64_t tag = Number(entry, 2);
            const std::size_t most = tag == kSubIfds ? kMostSubIfds : 1;
            if (!Values(entry, most, values) || values.empty()) continue;
            if (tag == kImageWidth) directory.width = static_cast<std::int64_t>(values[0]);
            if (tag == kImageLength) directory.height = static_cast<std::int64_t>(values[0]);
            if (tag == kNewSubfileType) directory.subfileType = values[0];
            if (tag == kOrientation) directory.orientation = static_cast<int>(values[0] <= 8 ? values[0] : 1);
            if (tag == kSubIfds) directory.subIfds = values;
        }
        return true;
    }

private:
    bool ReadAt(std::uint64_t offset, std::size_t length, unsigned char* out) {
        return offset <= std::numeric_limits<std::uint64_t>::max() - length && bytes_.ReadAt(offset, length, out);
    }

    // Up to most of an entry's values: in its last 8 bytes when they fit,
    // else where those bytes point.
    bool Values(const unsigned char* entry, std::size_t most, std::vector<std::uint64_t>& values) {
        const int size = TypeSize(Number(entry + 2, 2));
        const std::uint64_t count = Number(entry + 4, 8);
        if (size == 0) return false;
        const std::size_t taken = count < most ? static_cast<std::size_t>(count) : most;
        std::vector<unsigned char> stored(taken * size);
        if (count <= static_cast<std::uint64_t>(8 / size))
            std::copy(entry + 12, entry + 12 + stored.size(), stored.begin());
        else if (!ReadAt(Number(entry + 12, 8), stored.size(), stored.data()))
            return false;
        for (std::size_t i = 0; i < taken; ++i) values.push_back(Number(stored.data() + i * size, size));
        return true;
    }

    FileBytes& bytes_;
    bool bigEndian_;
};

}  // namespace

// The size of the first image; when the first directory is a reduced-resolution
// version of it (as in raw files), that of the full-resolution sub-directory.
// The orientation is the first directory's.
ImageHeaderResult ReadBigTiff(FileBytes& bytes) {
    const std::size_t kHeaderSize = 16;
    if (bytes.Size() < kHeaderSize) return UnreadableHeader();
    BigTiff tiff(bytes);
    if (tiff.Number(bytes.Data() + 4, 2) != 8 || tiff.Number(bytes.Data() + 6, 2) != 0) return UnreadableHeader();
    Directory first;
    if (!tiff.ReadDirectory(tiff.Number(bytes.Data() + 8, 8), first)) return UnreadableHeader();
    Directory image = first;
    if (first.subfileType & 1) {
        for (const std::uint64_t offset : first.subIfds) {
            Directory sub;
            if (tiff.ReadDirectory(offset, sub) && sub.subfileType == 0) {
                image = sub;
                break;
            }
        }
    }
    return CheckedHeader(image.width, image.height, first.orientation);
}
