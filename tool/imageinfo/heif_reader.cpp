#include <libheif/heif.h>

#include <memory>
#include <vector>

#include "readers.h"

namespace {

std::uint64_t BigEndian(const unsigned char* bytes, int count) {
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | bytes[i];
    return value;
}

// Where the top-level meta box ends: libheif needs the file up to there and
// nothing of the coded pixels, which may come before or after it. 0 when the
// box is missing or the file ends inside it.
std::uint64_t MetaBoxEnd(FileBytes& bytes) {
    std::uint64_t fileSize = 0;
    if (!bytes.FileSize(fileSize)) return 0;
    std::uint64_t offset = 0;
    // A file of tiny boxes before its meta box is damaged, not worth the reads.
    for (int box = 0; box < 1000 && offset + 8 <= fileSize; ++box) {
        unsigned char header[16];
        if (!bytes.ReadAt(offset, 8, header)) return 0;
        std::uint64_t size = BigEndian(header, 4);
        if (size == 1) {
            if (!bytes.ReadAt(offset + 8, 8, header + 8)) return 0;
            size = BigEndian(header + 8, 8);
        } else if (size == 0) {
            size = fileSize - offset;
        }
        if (size < 8 || size > fileSize - offset) return 0;
        if (BigEndian(header + 4, 4) == 0x6D657461) return offset + size;  // "meta"
        offset += size;
    }
    return 0;
}

struct ContextFree {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleRelease {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};

}  // namespace

ImageHeaderResult ReadWithLibheif(FileBytes& bytes) {
    const std::uint64_t end = MetaBoxEnd(bytes);
    if (end == 0) return UnreadableHeader();
    std::vector<unsigned char> more;
    const unsigned char* data = bytes.Data();
    if (end > bytes.Size()) {
        if (!bytes.Prefix(end, more)) return UnreadableHeader();
        data = more.data();
    }
    std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
    if (!context || heif_context_read_from_memory_without_copy(context.get(), data, end, nullptr).code != heif_error_Ok)
        return UnreadableHeader();
    heif_image_handle* primary = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &primary).code != heif_error_Ok) return UnreadableHeader();
    std::unique_ptr<heif_image_handle, HandleRelease> handle(primary);
    // libheif gives the size as decoders show it, after the file's own crop,
    // rotation and mirroring; an EXIF orientation inside is informational
    // and must not turn the image again. Of the transforms libheif tells only
    // their effect on the size: when they turn it a quarter, the coded
    // picture lies the other way round, which orientation 6 stands for here.
    const std::int64_t width = heif_image_handle_get_width(handle.get());
    const std::int64_t height = heif_image_handle_get_height(handle.get());
    const std::int64_t codedWidth = heif_image_handle_get_ispe_width(handle.get());
    const std::int64_t codedHeight = heif_image_handle_get_ispe_height(handle.get());
    const bool quarterTurn = (width - height) * (codedWidth - codedHeight) < 0;
    if (quarterTurn) return CheckedHeader(height, width, 6);
    return CheckedHeader(width, height, 1);
}
