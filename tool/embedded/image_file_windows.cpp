#include "image_file.h"

#include <windows.h>

#include <algorithm>
#include <system_error>

#include "container.h"
#include "tool/platform/handle.h"
#include "tool/platform/platform.h"
#include "tool/platform/temporary_file.h"

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// What the user said of the old file that the new one keeps: ReplaceFileW
// promises its access rules and creation time, not these, and wine keeps none.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

EmbeddedError SystemError(const char* doing, DWORD code = GetLastError()) {
    return EmbeddedError(std::string(doing) + ": " +
                         ErrorText(std::error_code(static_cast<int>(code), std::system_category())));
}

// Without FILE_FLAG_BACKUP_SEMANTICS a folder cannot be opened.
HANDLE OpenForAttributes(const std::filesystem::path& path) {
    return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

std::filesystem::path Folder(const std::filesystem::path& file) {
    return file.has_parent_path() ? file.parent_path() : ".";
}

std::string ReadFrom(HANDLE file, std::uint64_t offset, std::size_t most) {
    std::string bytes(most, '\0');
    std::size_t done = 0;
    while (done < most) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset + done);
        at.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
        DWORD got = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(most - done, 1 << 30));
        if (!ReadFile(file, bytes.data() + done, chunk, &got, &at)) {
            if (GetLastError() == ERROR_HANDLE_EOF) break;
            throw SystemError("cannot read");
        }
        if (got == 0) break;
        done += got;
    }
    bytes.resize(done);
    return bytes;
}

bool WriteAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 30));
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
        bytes.remove_prefix(written);
    }
    return true;
}

// The old file's kept attributes on the new one, and its modification time
// with keepTime; times left at zero stay as they are.
bool TakeOver(HANDLE file, const BY_HANDLE_FILE_INFORMATION& old, bool keepTime) {
    FILE_BASIC_INFO info{};
    info.FileAttributes = (old.dwFileAttributes & kKeptAttributes) | FILE_ATTRIBUTE_ARCHIVE;
    if (keepTime) {
        info.LastWriteTime.LowPart = old.ftLastWriteTime.dwLowDateTime;
        info.LastWriteTime.HighPart = static_cast<LONG>(old.ftLastWriteTime.dwHighDateTime);
    }
    return SetFileInformationByHandle(file, FileBasicInfo, &info, sizeof info);
}

bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow && a.nFileSizeHigh == b.nFileSizeHigh &&
           a.nFileSizeLow == b.nFileSizeLow && CompareFileTime(&a.ftLastWriteTime, &b.ftLastWriteTime) == 0;
}

// The full path, with the system's separators: ReplaceFileW takes no other.
std::filesystem::path FullPath(const std::filesystem::path& path) {
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) throw SystemError("cannot open");
        if (length < full.size()) {
            full.resize(length);
            return full;
        }
        full.resize(length);
    }
}

}  // namespace

struct ImageFile::Opened {
    explicit Opened(HANDLE handle) : file(handle) {}
    Handle file;
    BY_HANDLE_FILE_INFORMATION status{};
};

ImageFile::ImageFile(const std::filesystem::path& path) : _target(FullPath(path)) {
    // A link's file is the one to replace, in its own folder. Wine shows a
    // Unix symbolic link as a plain file, and its ReplaceFileW would move the
    // linked file away and put the new one in the link's place: the final
    // path names the file itself there too.
    const Handle file(OpenForAttributes(_target));
    if (!file.Valid()) return;  // Open tells why
    if (std::filesystem::path resolved = FinalPath(file.Get()); !resolved.empty()) {
        _target = std::move(resolved);
        return;
    }
    // Some file systems give no final path: a plain file is replaced by the
    // name it was given, a link never.
    const DWORD error = GetLastError();
    BY_HANDLE_FILE_INFORMATION status;
    if (!GetFileInformationByHandle(file.Get(), &status) ||
        (status.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        throw SystemError("cannot open", error);
}

ImageFile::~ImageFile() = default;

std::string ImageFile::Place() const {
    const Handle folder(OpenForAttributes(Folder(_target)));
    BY_HANDLE_FILE_INFORMATION status;
    if (!folder.Valid() || !GetFileInformationByHandle(folder.Get(), &status)) throw SystemError("cannot open");
    // Names differ only in case for the system, not for this place.
    std::wstring name = _target.filename().native();
    CharUpperBuffW(name.data(), static_cast<DWORD>(name.size()));
    return std::to_string(status.dwVolumeSerialNumber) + ":" +
           std::to_string((std::uint64_t{status.nFileIndexHigh} << 32) | status.nFileIndexLow) + "/" +
           std::filesystem::path(name).u8string();
}

void ImageFile::Open() {
    HANDLE handle = CreateFileW(_target.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        const DWORD attributes = GetFileAttributesW(_target.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            throw EmbeddedError("is not a regular file");
        throw SystemError("cannot open", error);
    }
    auto opened = std::make_unique<Opened>(handle);
    if (!GetFileInformationByHandle(handle, &opened->status)) throw SystemError("cannot read");
    if (GetFileType(handle) != FILE_TYPE_DISK || (opened->status.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        throw EmbeddedError("is not a regular file");
    _opened = std::move(opened);
}

std::string ImageFile::Head(std::size_t count) { return ReadFrom(_opened->file.Get(), 0, count); }

std::string ImageFile::ReadAll() {
    const std::uint64_t size = (std::uint64_t{_opened->status.nFileSizeHigh} << 32) | _opened->status.nFileSizeLow;
    std::string bytes = ReadFrom(_opened->file.Get(), 0, static_cast<std::size_t>(size));
    // A file that grew since it was opened is read to its end; Replace then
    // finds it changed.
    for (std::string more; !(more = ReadFrom(_opened->file.Get(), bytes.size(), 1 << 16)).empty();) bytes += more;
    return bytes;
}

void ImageFile::CheckWritable() const {
    if ((_opened->status.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) throw EmbeddedError("is read-only");
    // Opening for writing changes nothing, and asks the file's and the
    // folder's access rules as replacing would.
    const Handle file(CreateFileW(_target.c_str(), GENERIC_WRITE | DELETE, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) throw SystemError("cannot write");
}

void ImageFile::Replace(std::string_view bytes, bool keepTime) {
    CheckWritable();
    const TemporaryFile temporary(_target);
    Handle file(temporary.Handle());
    if (!file.Valid()) throw SystemError("cannot write");
    const auto fail = [&](const char* doing) {
        const DWORD error = GetLastError();
        file.Close();
        DeleteFileW(temporary.Path().c_str());
        return SystemError(doing, error);
    };
    if (!WriteAll(file.Get(), bytes) || !TakeOver(file.Get(), _opened->status, keepTime) ||
        !FlushFileBuffers(file.Get()) || !file.Close())
        throw fail("cannot write");
    // Someone else's change since the file was read would be lost. Our own
    // handle goes first: replacing asks for the file without sharing it.
    BY_HANDLE_FILE_INFORMATION now{};
    {
        const Handle current(OpenForAttributes(_target));
        if (!current.Valid() || !GetFileInformationByHandle(current.Get(), &now)) throw fail("cannot write");
    }
    if (!SameFile(now, _opened->status)) {
        DeleteFileW(temporary.Path().c_str());
        throw EmbeddedError("was changed by someone else while being rewritten");
    }
    _opened->file.Close();
    // Replacing keeps the old file's access rules, creation time and other
    // streams on the new one. Another program that holds the file (a viewer,
    // an indexer) lets go soon: tried again for a second.
    for (int attempt = 0;; ++attempt) {
        if (ReplaceFileW(_target.c_str(), temporary.Path().c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                         nullptr, nullptr))
            return;
        const DWORD error = GetLastError();
        if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) break;
        const bool held = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
                          error == ERROR_UNABLE_TO_REMOVE_REPLACED || error == ERROR_ACCESS_DENIED;
        if (!held || attempt == 20) {
            SetLastError(error);
            throw fail("cannot write");
        }
        Sleep(50);
    }
    // The system may have taken the old file away without moving the new one
    // into its place: then the new one, which holds the photo, must not go.
    const DWORD error = GetLastError();
    if (GetFileAttributesW(_target.c_str()) != INVALID_FILE_ATTRIBUTES) {
        SetLastError(error);
        throw fail("cannot write");
    }
    if (!MoveFileExW(temporary.Path().c_str(), _target.c_str(), MOVEFILE_WRITE_THROUGH))
        throw EmbeddedError("cannot write: the photo is now in " + DisplayPath(temporary.Path()) + ": " +
                            ErrorText(std::error_code(static_cast<int>(GetLastError()), std::system_category())));
}
