/*
 * Gets an image's size from its file header or from text such as 640x480. Failures come back as
 * values, not exceptions: ReadImageSize fills in an error text, and ParseSizeArgument returns
 * nothing. The header reader is left out of Windows builds, while the text parser is built
 * everywhere.
 */
#include "image_size.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <system_error>

#if !defined(_WIN32)
#include <stb/stb_image.h>
#endif

namespace {

#if !defined(_WIN32)
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
#endif

// The first character must be a digit because from_chars would accept a minus sign. Overflow such
// as 2147483648 and leftovers such as "480px" are refused as well.
bool ParseDimension(const char* first, const char* last, std::int32_t& value) {
    if (first == last || *first < '0' || *first > '9') return false;
    const auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end == last;
}

}  // namespace

// Windows reads sizes through its imaging component (shown_image_size.cpp).
#if !defined(_WIN32)
ImageSizeResult ReadImageSize(const std::filesystem::path& file) {
    ImageSizeResult result;
    errno = 0;
    std::unique_ptr<std::FILE, FileCloser> stream(std::fopen(file.c_str(), "rb"));
    int width = 0, height = 0, components = 0;
    if (stream && stbi_info_from_file(stream.get(), &width, &height, &components)) {
        result.size = ImageSize{width, height};
        return result;
    }
    // Saved before is_directory, which may change errno. ENOENT stands in when a failed open set
    // no code.
    const int openError = errno ? errno : ENOENT;
    // Asked only on failure: one system call less per image in the common case.
    std::error_code ignored;
    // Checked before the stream because some systems let fopen open a folder for reading.
    if (std::filesystem::is_directory(file, ignored))
        result.error = "is a folder";
    else if (!stream)
        result.error = std::string("cannot open: ") + std::strerror(openError);
    else
        result.error = "not an image of a supported format, or its header is cut short or damaged";
    return result;
}
#endif

std::optional<ImageSize> ParseSizeArgument(const std::string& text) {
    // Splits at the first x: "640x480x2" leaves "480x2" as the height, which fails, and "x480"
    // fails on its empty width.
    const std::size_t x = text.find('x');
    if (x == std::string::npos) return std::nullopt;
    ImageSize size;
    const char* begin = text.data();
    if (!ParseDimension(begin, begin + x, size.width) ||
        !ParseDimension(begin + x + 1, begin + text.size(), size.height))
        return std::nullopt;
    return size;
}
