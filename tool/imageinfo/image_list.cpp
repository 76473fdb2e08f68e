#include "image_list.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "image_header.h"
#include "tool/output/run_report.h"
#include "tool/platform/platform.h"

namespace fs = std::filesystem;

namespace {

// A folder's entry that is taken: an image file, or a folder to enter.
struct Listed {
    fs::path path;
    bool folder;
    bool link;
};

void AddFolder(const fs::path& folder, std::vector<ImageEntry>& images, RunReport& report) {
    std::error_code error;
    fs::directory_iterator it(folder, error);
    std::vector<Listed> listed;
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        std::error_code ignored;
        // The listing tells links apart without a look at each file, on most file systems.
        const bool link = it->is_symlink(ignored);
        if (it->is_directory(ignored)) {
            if (!link) listed.push_back({it->path(), true, false});
        } else if (HasImageExtension(it->path())) {
            listed.push_back({it->path(), false, link});
        }
    }
    if (error) {
        report.Failed(DisplayPath(folder), "cannot read the folder: " + ErrorText(error));
        return;
    }
    // The paths differ only in their names: sorted by path, they are sorted by
    // name, without a name made for each comparison.
    std::sort(listed.begin(), listed.end(),
              [](const Listed& a, const Listed& b) { return a.path.native() < b.path.native(); });
    for (Listed& entry : listed) {
        if (entry.folder)
            AddFolder(entry.path, images, report);
        else
            images.push_back({DisplayPath(entry.path), std::move(entry.path), std::nullopt, entry.link});
    }
}

}  // namespace

bool HasImageExtension(const fs::path& file) {
    const fs::path suffix = file.extension();
    std::string extension;
    for (const auto c : suffix.native()) {
        if (static_cast<unsigned long>(c) > 0x7F) return false;
        extension += static_cast<char>(std::tolower(static_cast<int>(c)));
    }
    const std::vector<std::string>& extensions = ImageExtensions();
    return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

std::vector<ImageEntry> CollectImages(const std::vector<std::string>& operands, RunReport& report) {
    std::vector<ImageEntry> images;
    for (const std::string& operand : operands) {
        if (const auto size = ParseSizeArgument(operand)) {
            images.push_back({operand, fs::path(), size});
            continue;
        }
        const fs::path path = PathFromUtf8(operand);
        std::error_code ignored;
        const fs::file_status status = fs::symlink_status(path, ignored);
        const bool link = fs::is_symlink(status);
        if (!fs::is_directory(link ? fs::status(path, ignored) : status)) {
            images.push_back({DisplayPath(path), path, std::nullopt, link});
            continue;
        }
        const std::size_t before = images.size();
        AddFolder(path, images, report);
        if (images.size() == before) report.Failed(DisplayPath(path), "no image files found in the folder");
    }
    return images;
}

ImageSizeResult SizeOf(const ImageEntry& image, bool storedSize) {
    ImageSizeResult result;
    if (image.givenSize) {
        result.size = image.givenSize;
        return result;
    }
    const ImageHeaderResult read = ReadImageHeader(image.file);
    if (read.header) {
        result.size = storedSize ? read.header->stored : ShownSize(*read.header);
        result.kind = read.header->kind;
    } else {
        result.error = read.error;
    }
    return result;
}
