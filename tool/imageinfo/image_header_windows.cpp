#include <stb/stb_image.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>

#include "header_checks.h"
#include "image_header.h"

// On Windows the header is read by stb alone: JPEG, PNG, BMP, GIF, TGA, PSD,
// HDR and binary PNM, without orientation.

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

ImageHeaderResult ReadImageHeader(const std::filesystem::path& file) {
    errno = 0;
    std::unique_ptr<std::FILE, FileCloser> stream(_wfopen(file.c_str(), L"rb"));
    int width = 0, height = 0, components = 0;
    if (stream && stbi_info_from_file(stream.get(), &width, &height, &components))
        // A BMP stored top-down gives a negative height; it is shown upright all the same.
        return CheckedHeader(width, std::llabs(height), 1);
    const int openError = errno ? errno : ENOENT;
    // Asked only on failure: one system call less per image in the common case.
    std::error_code ignored;
    ImageHeaderResult result;
    if (std::filesystem::is_directory(file, ignored))
        result.error = "is a folder";
    else if (!stream)
        result.error = std::string("cannot open: ") + std::strerror(openError);
    else
        return UnreadableHeader();
    return result;
}

const std::vector<std::string>& ImageExtensions() {
    static const std::vector<std::string> extensions = {".jpg", ".jpeg", ".jpe", ".jfif", ".png", ".bmp", ".gif",
                                                        ".tga", ".psd",  ".hdr", ".pnm",  ".ppm", ".pgm"};
    return extensions;
}

const char* FormatsRead() {
    return "Formats read: JPEG, PNG, BMP, GIF, TGA, PSD, HDR and binary PNM (PPM, PGM);\n"
           "EXIF orientation is not read on Windows.\n";
}
