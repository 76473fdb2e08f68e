#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

// Files by paths with any characters, the same on Linux and Windows: image files read in parts, whole files read
// and replaced in one step. On Windows paths are wide, and our open files never keep other programs from reading,
// writing or renaming them.

// A file open for reading.
class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // std::errc::is_a_directory for a folder (on Linux it shows only when the folder is read).
    std::error_code Open(const std::filesystem::path& path);
    // One read of up to size bytes at offset: the count, short only at the end of the file, or -1 with error set.
    std::int64_t ReadSome(std::uint64_t offset, std::size_t size, unsigned char* out, std::error_code& error);
    // Exactly size bytes at offset; false when the file ends first or a read fails.
    bool ReadExactly(std::uint64_t offset, std::size_t size, unsigned char* out);
    bool Size(std::uint64_t& size);
    // The first size bytes of the file in memory, mapped while the file stays open; nullptr when they cannot be.
    const unsigned char* Map(std::uint64_t size);

private:
    std::intptr_t _handle = -1;  // a descriptor; on Windows a HANDLE
    void* _view = nullptr;
    std::uint64_t _viewSize = 0;
};

// A whole file that cannot be read or written; what() says why, for the user: "cannot open: ...",
// "cannot read: ...", "cannot write: ..." or "is not a regular file".
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct WholeFile {
    // Where the file is, or is to be made: through a symbolic link the file it leads to (there or not), which
    // ReplaceWholeFile and RemoveFile are given so that the link stays a link to it.
    std::filesystem::path file;
    std::optional<std::string> bytes;  // nothing when there is no such file
    std::filesystem::perms permissions = std::filesystem::perms::none;  // Linux: kept when the file is replaced
};

// The file's bytes, found through symbolic links. Throws FileError when it is there but cannot be read.
WholeFile ReadWholeFile(const std::filesystem::path& file);

// What a file gives until it ends, read as a stream: a regular file, a pipe, a FIFO or a device, as the
// shell's <(...) hands one over. Throws FileError: "cannot open: ...", "cannot read: ...", "is a folder".
std::string ReadStream(const std::filesystem::path& file);
// The same of standard input.
std::string ReadStandardInput();

// Gives the file these bytes in one step: they go to a new file in the same folder, which is flushed to the disk
// and then takes the old file's name, so that a crash or a full disk leaves the old file whole. permissions: the
// old file's, to keep; nothing for a new file, which gets what the umask allows. On Windows a file that another
// program holds open is tried again for a moment. Throws FileError, leaving no temporary file behind.
void ReplaceWholeFile(const std::filesystem::path& file, const std::string& bytes,
                      std::optional<std::filesystem::perms> permissions);

// Removes the file. On Windows a file that another program holds open is tried again for a moment. Throws
// FileError ("cannot remove: ...").
void RemoveFile(const std::filesystem::path& file);
