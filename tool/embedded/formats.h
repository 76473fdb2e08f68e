#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "container.h"
#include "tool/imageinfo/image_header.h"

// Where a format keeps its IPTC-IIM record: nowhere that we write, among its
// Photoshop resources (JPEG), or in a block of its own whose copy among the
// Photoshop resources, if the file has them, is kept in step (TIFF).
enum class IptcPlace { None, Photoshop, Separate };

// What keywords inside files of one format come to.
struct EmbeddedFormat {
    const char* name;
    const Container* container;  // none: never written, its keywords belong in a sidecar
    IptcPlace iptc = IptcPlace::None;
    std::size_t xmpLimit = 0;  // the most bytes of XMP its block holds; 0 for no limit
    // TIFF and DNG: whether IFD0 must hold DNGVersion, for ConfirmFormat.
    std::optional<bool> dng = std::nullopt;
};

// Every format that is written, one for each container and its options:
// JPEG, PNG, WebP, TIFF, DNG, JPEG XL, PSD and HEIF (FormatOf names PSB and
// AVIF files so, with PSD's and HEIF's container).
const std::vector<EmbeddedFormat>& WrittenFormats();

// How many of a file's first bytes FormatOf is given: as many as the header
// reader takes at once, so that both tell an ISO media file's kind from the
// same brands (its ftyp box may run past any smaller bound).
constexpr std::size_t kFormatHead = kFirstRead;

// The format of a file by its first bytes, and by its name too for a file
// built as TIFF: camera raw formats are TIFF files as well (NEF, ARW, CR2,
// PEF, SRW, 3FR, ERF, ...), and they are not written. So a TIFF structure is
// written only in a file named .tif or .tiff whose IFD0 holds no DNGVersion,
// or named .dng whose IFD0 holds it; ConfirmFormat checks IFD0.
EmbeddedFormat FormatOf(std::string_view head, const std::filesystem::path& file);

// The format once the whole file is read: FormatOf's, or one that is not
// written for a TIFF or DNG whose IFD0 says otherwise than its name. Throws
// EmbeddedError for a TIFF structure that does not read.
EmbeddedFormat ConfirmFormat(const EmbeddedFormat& format, std::string_view file);
