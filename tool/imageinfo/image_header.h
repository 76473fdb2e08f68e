#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "image_size.h"

// Whether a file holds a picture or a video, which is read and tagged alike.
enum class MediaKind { Image, Video };

// What an image file says about its size: the width and height it stores, and
// the orientation (the EXIF codes 1 to 8) with which viewers show it. A video's
// stored size is its picture's with the pixel aspect applied, as players show
// it before they turn it; its track's matrix gives the orientation.
struct ImageHeader {
    ImageSize stored;
    int orientation = 1;
    MediaKind kind = MediaKind::Image;
};

// The size as the image is shown: orientations 5 to 8 turn it a quarter, so
// width and height trade places; the others keep them.
ImageSize ShownSize(const ImageHeader& header);

// A header read from a file, or why there is none.
struct ImageHeaderResult {
    std::optional<ImageHeader> header;
    std::string error;
};

// How many of a file's first bytes ReadImageHeader reads at once: enough for
// the header of nearly every file, EXIF and thumbnail included; its readers
// fetch more from the file where the header goes on.
constexpr std::size_t kFirstRead = 64 * 1024;

// Reads what the header of the file says; pixels are never decoded. The one
// place that knows image formats.
ImageHeaderResult ReadImageHeader(const std::filesystem::path& file);

// The same for a whole file held in memory.
ImageHeaderResult ReadImageHeaderInMemory(std::string_view file);

// Whether a file's first size bytes start a video, which ReadImageHeader
// reads with its own video readers: a movie (IsMovieStart), Matroska or WebM.
bool IsVideoStart(const unsigned char* data, std::size_t size);

// The name extensions, lower case with the dot, of the files ReadImageHeader
// reads, videos too: in folders, files are taken by these.
const std::vector<std::string>& ImageExtensions();

// The formats ReadImageHeader reads, for the help text: one paragraph,
// lines wrapped at 80 columns.
const char* FormatsRead();
