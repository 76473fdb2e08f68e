#include "sidecar_file.h"

std::filesystem::path SidecarPath(const std::filesystem::path& image, SidecarName form) {
    std::filesystem::path sidecar = image;
    if (form == SidecarName::ImageExtXmp)
        sidecar += ".xmp";
    else
        sidecar.replace_extension(".xmp");
    return sidecar;
}
