#include "library_versions.h"

#include <exiv2/version.hpp>
#include <jxl/decode.h>
#include <libheif/heif.h>
#include <zlib.h>

std::vector<LibraryVersion> ImageLibraryVersions() {
    // libjxl packs its version as major * 1000000 + minor * 1000 + patch.
    const std::uint32_t jxl = JxlDecoderVersion();
    return {
        {"Exiv2", Exiv2::versionString()},
        {"libheif", heif_get_version()},
        {"libjxl", std::to_string(jxl / 1000000) + "." + std::to_string(jxl / 1000 % 1000) + "." +
                       std::to_string(jxl % 1000)},
        {"zlib", zlibVersion()},
    };
}
