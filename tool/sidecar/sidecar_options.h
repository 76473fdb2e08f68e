#pragma once

// The two common names of an image's sidecar: photo.jpg.xmp (darktable's and
// digiKam's) and photo.xmp.
enum class SidecarName { ImageExtXmp, ImageXmp };

// How tag writes the attributes into XMP sidecars.
struct SidecarOptions {
    bool write = false;
    SidecarName name = SidecarName::ImageExtXmp;
    bool removeStale = false;
    bool dryRun = false;
    bool untag = false;  // every keyword of the rule set taken out, whatever the image
};
