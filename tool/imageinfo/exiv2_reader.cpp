#include <exiv2/exiv2.hpp>
#include <exiv2/rw2image.hpp>
#include <exiv2/webpimage.hpp>

#include <climits>
#include <shared_mutex>

#include "exiv2_setup.h"
#include "readers.h"

namespace {

// A number the file holds, or -1.
long Tag(const Exiv2::ExifData& exif, const char* key) {
    const auto found = exif.findKey(Exiv2::ExifKey(key));
    if (found == exif.end() || found->count() == 0) return -1;
    return found->toLong();
}

int Orientation(const Exiv2::ExifData& exif) {
    // Making a key costs more than the search: a file without EXIF needs none.
    if (exif.empty()) return 1;
    // RW2 files keep their first IFD under a group of their own.
    long orientation = Tag(exif, "Exif.Image.Orientation");
    if (orientation < 0) orientation = Tag(exif, "Exif.PanasonicRaw.Orientation");
    return orientation < 0 || orientation > 8 ? 1 : static_cast<int>(orientation);
}

// JPEG, PNG and WebP are read segment by segment and fail outright at the end
// of the data; the TIFF-based formats follow offsets and skip what lies past it.
bool FailsWhenCut(int imageType) {
    return imageType == Exiv2::ImageType::jpeg || imageType == Exiv2::ImageType::png ||
           imageType == Exiv2::ImageType::webp;
}

ImageHeaderResult Read(Exiv2::Image& image) {
    image.readMetadata();
    const Exiv2::ExifData& exif = image.exifData();
    if (image.imageType() == Exiv2::ImageType::rw2) {
        // Exiv2 gives RW2's sensor size, masked borders included; the image
        // is what lies between the borders. Exiv2 names the bottom and right
        // borders ImageHeight and ImageWidth.
        const long top = Tag(exif, "Exif.PanasonicRaw.SensorTopBorder");
        const long left = Tag(exif, "Exif.PanasonicRaw.SensorLeftBorder");
        const long bottom = Tag(exif, "Exif.PanasonicRaw.ImageHeight");
        const long right = Tag(exif, "Exif.PanasonicRaw.ImageWidth");
        if (top >= 0 && left >= 0 && bottom >= 0 && right >= 0)
            return CheckedHeader(std::int64_t{right} - left, std::int64_t{bottom} - top, Orientation(exif));
    }
    return CheckedHeader(image.pixelWidth(), image.pixelHeight(), Orientation(exif));
}

}  // namespace

ImageHeaderResult ReadWithExiv2(FileBytes& bytes) {
    PrepareExiv2();
    // Reading metadata decodes an XMP packet in the file.
    const std::shared_lock<std::shared_mutex> xmp(Exiv2XmpMutex());
    // Exiv2 tells of data it had to skip only in its log; a header cut by the
    // end of the first chunk shows there, and nowhere else, for the TIFF-based
    // formats.
    ClearExiv2Log();
    try {
        // From memory Exiv2 costs a fifth of what it costs on a file, where
        // it seeks and reads in small steps.
        const auto image = Exiv2::ImageFactory::open(bytes.Data(), static_cast<long>(bytes.Size()));
        const ImageHeaderResult result = Read(*image);
        if (bytes.Complete() || (result.header && (FailsWhenCut(image->imageType()) || !ThreadExiv2Log().any)))
            return result;
    } catch (const std::exception&) {
        if (bytes.Complete()) return UnreadableHeader();
    }
    // The header goes on beyond the first chunk: Exiv2 reads the whole file, mapped into memory, so that no
    // path of ours meets its narrow file names.
    std::uint64_t size = 0;
    const unsigned char* whole = bytes.Whole(size);
    if (!whole || size > static_cast<std::uint64_t>(LONG_MAX)) return UnreadableHeader();
    try {
        const auto image = Exiv2::ImageFactory::open(whole, static_cast<long>(size));
        return Read(*image);
    } catch (const std::exception&) {
        return UnreadableHeader();
    }
}
