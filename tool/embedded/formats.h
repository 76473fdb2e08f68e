#pragma once

#include <cstddef>
#include <string_view>

#include "container.h"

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
};

// How many of a file's first bytes FormatOf needs.
constexpr std::size_t kFormatHead = 16;

// The format of a file by its content.
EmbeddedFormat FormatOf(std::string_view head);
