#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

// An image file to rewrite: the file itself, or the one a symbolic link
// points to. The system calls behind it are the one part of writing keywords
// into files that differs between systems. Errors throw EmbeddedError, whose
// text says what failed and why.
class ImageFile {
public:
    // The file, a link's resolved; nothing is opened yet.
    explicit ImageFile(const std::filesystem::path& path);
    ~ImageFile();
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    // The file itself, a link's file for a link.
    const std::filesystem::path& Target() const { return _target; }

    // Where the file's name is: the same for every path that leads to the
    // file, through links too.
    std::string Place() const;

    // Opens the file for reading, before any of the following.
    void Open();

    // The file's first bytes, up to count (fewer in a shorter file).
    std::string Head(std::size_t count);
    // The whole file.
    std::string ReadAll();

    // Throws when this process may not replace the file: read-only, or in a
    // folder it may not write.
    void CheckWritable() const;

    // Replaces the file with new bytes: written to a temporary file in the
    // same folder, flushed to the disk with the old file's permissions (and
    // owner, where the process may set it), then renamed over it, so that a
    // crash, a kill or a full disk at any moment leaves the old file or the
    // new one. The new file has the current modification time, or the old
    // one with keepTime. A file changed by someone else since it was read is
    // left as it is.
    void Replace(std::string_view bytes, bool keepTime);

private:
    // The open file and what it was then, in the system's own terms.
    struct Opened;

    std::filesystem::path _target;
    std::unique_ptr<Opened> _opened;
};
