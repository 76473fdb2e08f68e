#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "image_header.h"
#include "path_glob.h"

class RunReport;

// One image of a run: a file to read, or a size given on the command line.
struct ImageEntry {
    std::string name;  // as shown: the file's path, or the size argument
    std::filesystem::path file;
    std::optional<ImageSize> givenSize;
    bool link = false;  // the file's own name is a symbolic link
};

// What a run takes of the folders it walks, and from where beside its operands.
struct ImageListOptions {
    // Also hidden files and folders, and a NAS's folders of thumbnails and of
    // deleted files (@eaDir, #recycle, .@__thumb), which a photo library holds
    // but no one means to tag.
    bool hidden = false;
    std::vector<PathGlob> excludes;  // files and folders left out of every walk
    // A file that names paths, as typed ("-": standard input); its paths
    // follow the operands'.
    std::optional<std::string> filesFrom;
    // The names of a list end in NUL, as find -print0 writes them, rather
    // than in a line end.
    bool nulSeparated = false;
};

// The images the operands stand for, in a stable order: a WIDTHxHEIGHT
// argument is a size; "-" stands for the paths that standard input lists; a
// folder stands for the image files under it (by name extension;
// recursively; entries sorted by name; linked folders not entered; what
// options leave out not entered or taken); anything else is a file to read,
// whatever its name. A list names a file or folder a line (a CR before the
// line end and empty lines ignored) or, with nulSeparated, a name up to each
// NUL. A folder that cannot be read or holds no image file, and a list that
// cannot be read, are reported, and so is a listed name that is not UTF-8 on
// Windows.
std::vector<ImageEntry> CollectImages(const std::vector<std::string>& operands, const ImageListOptions& options,
                                      RunReport& report);

// The bytes that name the image's file where they are not its name as shown,
// which only a name that is not UTF-8 (possible on Linux) makes them; empty
// otherwise. Output for scripts gives them, so that the file can be opened.
std::string RawName(const ImageEntry& image);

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
