#include <libheif/heif.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "readers.h"

namespace {

std::uint64_t BigEndian(const unsigned char* bytes, int count) {
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | bytes[i];
    return value;
}

// Where the top-level meta box ends; 0 when the box is missing or the file
// ends inside it.
std::uint64_t MetaBoxEnd(FileBytes& bytes, std::uint64_t fileSize) {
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

// libheif reads the boxes through this, from the first chunk or the file.
// libheif 1.15 reads every top-level box whole, an mdat box's coded pixels
// too, and the coded data of the image items while it takes in the file:
// megabytes for a photo, none of it needed for the header. So the box after
// meta is shown to it with a length past the end of the file, which ends its
// reading of top-level boxes, and large reads beyond meta get zeros, not the
// file's bytes; small ones (metadata, a grid's layout) are read. Extents are
// checked against the file's real length. No read inside an item may fail:
// libheif asserts that it succeeds.
struct Cursor {
    FileBytes* bytes;
    std::uint64_t fileSize;
    std::uint64_t stop;
    std::int64_t position;
};

std::int64_t Position(void* userdata) { return static_cast<Cursor*>(userdata)->position; }

int Read(void* data, size_t size, void* userdata) {
    constexpr std::size_t kLargestNeededRead = 64 * 1024;
    auto& cursor = *static_cast<Cursor*>(userdata);
    if (cursor.position < 0) return 1;
    const auto position = static_cast<std::uint64_t>(cursor.position);
    if (position > cursor.fileSize || size > cursor.fileSize - position) return 1;
    if (position > cursor.stop && size > kLargestNeededRead)
        std::memset(data, 0, size);
    else if (!cursor.bytes->ReadAt(position, size, static_cast<unsigned char*>(data)))
        return 1;
    if (position == cursor.stop && size > 0) std::memset(data, 0xFF, std::min<std::size_t>(size, 4));
    cursor.position += static_cast<std::int64_t>(size);
    return 0;
}

int Seek(std::int64_t position, void* userdata) {
    auto& cursor = *static_cast<Cursor*>(userdata);
    if (position < 0 || static_cast<std::uint64_t>(position) > cursor.fileSize) return 1;
    cursor.position = position;
    return 0;
}

heif_reader_grow_status WaitForFileSize(std::int64_t size, void* userdata) {
    const auto& cursor = *static_cast<Cursor*>(userdata);
    return size >= 0 && static_cast<std::uint64_t>(size) <= cursor.fileSize ? heif_reader_grow_status_size_reached
                                                                             : heif_reader_grow_status_size_beyond_eof;
}

const heif_reader kReader = {1, Position, Read, Seek, WaitForFileSize};

struct ContextFree {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleRelease {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};

}  // namespace

ImageHeaderResult ReadWithLibheif(FileBytes& bytes) {
    Cursor cursor{&bytes, 0, 0, 0};
    if (!bytes.FileSize(cursor.fileSize)) return UnreadableHeader();
    cursor.stop = MetaBoxEnd(bytes, cursor.fileSize);
    if (cursor.stop == 0) return UnreadableHeader();
    std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
    if (!context || heif_context_read_from_reader(context.get(), &kReader, &cursor, nullptr).code != heif_error_Ok)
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
