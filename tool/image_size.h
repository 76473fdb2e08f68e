#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// An image's width and height, as evaluation takes them.
struct ImageSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The size read from an image file's header, or why there is none.
struct ImageSizeResult {
    std::optional<ImageSize> size;
    std::string error;
};

// Reads only as much of the file as its header needs; pixels are never decoded.
ImageSizeResult ReadImageSize(const std::filesystem::path& file);

// "WIDTHxHEIGHT" with decimal numbers from 0 to 2147483647, or nothing.
std::optional<ImageSize> ParseSizeArgument(const std::string& text);
