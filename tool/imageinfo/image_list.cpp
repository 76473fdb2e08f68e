#include "image_list.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "image_header.h"
#include "tool/output/run_report.h"
#include "tool/platform/files.h"
#include "tool/platform/platform.h"

namespace fs = std::filesystem;

namespace {

// The operand, or the value of --files-from, that stands for standard input.
const char kStandardInput[] = "-";

// A folder's entry that is taken: an image file, or a folder to enter.
struct Listed {
    fs::path path;
    bool folder;
    bool link;
};

// Folders that a NAS keeps in every shared folder, of thumbnails and of
// deleted files; the ones whose names start with "." are hidden anyway.
bool IsNasFolder(const fs::path& name) {
    static const fs::path kNames[] = {"@eaDir", "#recycle", ".@__thumb", ".thumbnails"};
    return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

// below: the folder's path below the operand, with a / at its end unless
// empty. leftOut counts the files and folders that options leave out.
void AddFolder(const fs::path& folder, const std::string& below, const ImageListOptions& options,
               std::vector<ImageEntry>& images, std::size_t& leftOut, RunReport& report) {
    std::error_code error;
    fs::directory_iterator it(folder, error);
    std::vector<Listed> listed;
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        std::error_code ignored;
        // The listing tells links apart without a look at each file, on most file systems.
        const bool link = it->is_symlink(ignored);
        const bool isFolder = it->is_directory(ignored);
        // Linked folders are not entered; files are taken by their extension.
        if (isFolder ? link : !HasImageExtension(it->path())) continue;
        const fs::path& path = it->path();
        const fs::path name = path.filename();
        bool taken = options.hidden || !(IsHidden(path) || (isFolder && IsNasFolder(name)));
        if (taken && !options.excludes.empty()) {
            const std::string walked = below + PathBytes(name);
            const auto excludes = [&](const PathGlob& glob) { return glob.Matches(walked, isFolder); };
            taken = std::none_of(options.excludes.begin(), options.excludes.end(), excludes);
        }
        if (taken)
            listed.push_back({path, isFolder, link});
        else
            ++leftOut;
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
            AddFolder(entry.path, below + PathBytes(entry.path.filename()) + "/", options, images, leftOut, report);
        else
            images.push_back({DisplayPath(entry.path), std::move(entry.path), std::nullopt, entry.link});
    }
}

// A file, or a folder to walk.
void AddPath(const fs::path& path, const ImageListOptions& options, std::vector<ImageEntry>& images,
             RunReport& report) {
    std::error_code ignored;
    const fs::file_status status = fs::symlink_status(path, ignored);
    const bool link = fs::is_symlink(status);
    if (!fs::is_directory(link ? fs::status(path, ignored) : status)) {
        images.push_back({DisplayPath(path), path, std::nullopt, link});
        return;
    }
    const std::size_t before = images.size();
    std::size_t leftOut = 0;
    AddFolder(path, "", options, images, leftOut, report);
    if (images.size() == before)
        report.Failed(DisplayPath(path), leftOut ? "no image files found in the folder but hidden or excluded ones"
                                                 : "no image files found in the folder");
}

// The paths a list names, each taken as if it were named on the command line
// (but never as a size).
void AddList(const std::string& list, const ImageListOptions& options, std::vector<ImageEntry>& images,
             RunReport& report) {
    const bool input = list == kStandardInput;
    const std::string shown = input ? "standard input" : DisplayPath(PathFromUtf8(list));
    std::string bytes;
    try {
        bytes = input ? ReadStandardInput() : ReadStream(PathFromUtf8(list));
    } catch (const FileError& e) {
        report.Failed(shown, std::string("list of paths: ") + e.what());
        return;
    }
    const char end = options.nulSeparated ? '\0' : '\n';
    // A byte order mark, as some Windows editors write one, is not part of a name.
    std::size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    for (std::size_t number = 1; start < bytes.size(); ++number) {
        const auto failed = [&](const std::string& reason) {
            report.Failed(shown, (options.nulSeparated ? "name " : "line ") + std::to_string(number) + reason);
        };
        const std::size_t stop = std::min(bytes.find(end, start), bytes.size());
        std::string name = bytes.substr(start, stop - start);
        start = stop + 1;
        if (!options.nulSeparated && !name.empty() && name.back() == '\r') name.pop_back();
        if (name.empty()) continue;
        if (name.find('\0') != std::string::npos) {
            failed(" holds a NUL byte: a list such as find -print0 writes needs -0");
            continue;
        }
        const std::optional<fs::path> path = PathFromListed(name);
        if (path)
            AddPath(*path, options, images, report);
        else
            failed(" is not UTF-8");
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

std::vector<ImageEntry> CollectImages(const std::vector<std::string>& operands, const ImageListOptions& options,
                                      RunReport& report) {
    std::vector<ImageEntry> images;
    for (const std::string& operand : operands) {
        if (operand == "-") {
            AddList(kStandardInput, options, images, report);
        } else if (const auto size = ParseSizeArgument(operand)) {
            images.push_back({operand, fs::path(), size});
        } else {
            AddPath(PathFromUtf8(operand), options, images, report);
        }
    }
    if (options.filesFrom) AddList(*options.filesFrom, options, images, report);
    return images;
}

std::string RawName(const ImageEntry& image) {
    if (image.givenSize) return std::string();
    std::string bytes = PathBytes(image.file);
    return bytes == image.name ? std::string() : bytes;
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
