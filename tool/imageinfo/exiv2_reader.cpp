#include <exiv2/exiv2.hpp>
#include <exiv2/webpimage.hpp>

#include "readers.h"
#include "tool/exiv2_setup.h"

namespace {

// Exiv2 tells of data it had to skip only in its log; a header cut by the end
// of the first chunk shows there, and nowhere else, for the TIFF-based formats.
thread_local bool t_complained = false;

void NoteComplaint(int, const char*) { t_complained = true; }

void PrepareOnce() {
    static const bool prepared = [] {
        PrepareExiv2();
        // Quiet too: a file's faults are reported as one line of ours.
        Exiv2::LogMsg::setHandler(NoteComplaint);
        return true;
    }();
    (void)prepared;
}

int Orientation(const Exiv2::ExifData& exif) {
    const auto found = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (found == exif.end() || found->count() == 0) return 1;
    return static_cast<int>(found->toLong());
}

// JPEG, PNG and WebP are read segment by segment and fail outright at the end
// of the data; the TIFF-based formats follow offsets and skip what lies past it.
bool FailsWhenCut(int imageType) {
    return imageType == Exiv2::ImageType::jpeg || imageType == Exiv2::ImageType::png ||
           imageType == Exiv2::ImageType::webp;
}

ImageHeaderResult Read(Exiv2::Image& image) {
    image.readMetadata();
    return CheckedHeader(image.pixelWidth(), image.pixelHeight(), Orientation(image.exifData()));
}

}  // namespace

ImageHeaderResult ReadWithExiv2(FileBytes& bytes) {
    PrepareOnce();
    t_complained = false;
    try {
        // From memory Exiv2 costs a fifth of what it costs on a file, where
        // it seeks and reads in small steps.
        const auto image = Exiv2::ImageFactory::open(bytes.Data(), static_cast<long>(bytes.Size()));
        const ImageHeaderResult result = Read(*image);
        if (bytes.Complete() || (result.header && (FailsWhenCut(image->imageType()) || !t_complained)))
            return result;
    } catch (const std::exception&) {
        if (bytes.Complete()) return UnreadableHeader();
    }
    // The header goes on beyond the first chunk: Exiv2 reads the file itself.
    try {
        const auto image = Exiv2::ImageFactory::open(bytes.Path().string(), false);
        return Read(*image);
    } catch (const std::exception&) {
        return UnreadableHeader();
    }
}
