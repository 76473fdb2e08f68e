#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "image_header.h"

class RunReport;

// One image of a run: a file to read, or a size given on the command line.
struct ImageEntry {
    std::string name;  // as shown: the file's path, or the size argument
    std::filesystem::path file;
    std::optional<ImageSize> givenSize;
    bool link = false;  // the file's own name is a symbolic link
};

// The images the operands stand for, in a stable order: a WIDTHxHEIGHT
// argument is a size; a folder stands for the image files under it (by name
// extension; recursively; entries sorted by name; linked folders not
// entered); anything else is a file to read. A folder that cannot be read or
// holds no image file is reported.
std::vector<ImageEntry> CollectImages(const std::vector<std::string>& operands, RunReport& report);

// The size an image is evaluated at, or why there is none.
struct ImageSizeResult {
    std::optional<ImageSize> size;
    std::string error;
    MediaKind kind = MediaKind::Image;  // a given size stands for an image
};

// A given size as it is; a file's size as the image is shown, or as the file
// stores it when asked.
ImageSizeResult SizeOf(const ImageEntry& image, bool storedSize);

// Whether a file name ends in the extension of a readable image format.
bool HasImageExtension(const std::filesystem::path& file);
