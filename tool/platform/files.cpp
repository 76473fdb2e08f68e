#include "files.h"

#include <algorithm>
#include <cerrno>

#include "platform.h"
#include "temporary_file.h"

#if defined(_WIN32)
#include <windows.h>

#include "handle.h"

#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "descriptor.h"
#endif

namespace fs = std::filesystem;

namespace {

FileError Failure(const char* doing, const std::error_code& error) {
    return FileError(std::string(doing) + ": " + ErrorText(error));
}

}  // namespace

bool InputFile::ReadExactly(std::uint64_t offset, std::size_t size, unsigned char* out) {
    while (size > 0) {
        std::error_code ignored;
        const std::int64_t got = ReadSome(offset, size, out, ignored);
        if (got <= 0) return false;
        out += got;
        offset += static_cast<std::uint64_t>(got);
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

#if defined(_WIN32)

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

std::error_code SystemError(DWORD code) { return std::error_code(static_cast<int>(code), std::system_category()); }

// Runs an operation again for a moment (a second in all) while another program holds the file: an editor or a
// backup program lets go soon. Replacing a file that is held open is refused as access denied, which a read-only
// file gives too. False with the operation's error left in GetLastError.
template <typename Operation>
bool WhileInUse(Operation operation, bool deniedWhileInUse = false) {
    for (int attempt = 0;; ++attempt) {
        if (operation()) return true;
        const DWORD error = GetLastError();
        const bool inUse = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
                           (deniedWhileInUse && error == ERROR_ACCESS_DENIED);
        if (attempt == 20 || !inUse) return false;
        Sleep(50);
        SetLastError(error);
    }
}

HANDLE OpenForReading(const fs::path& path) {
    return CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool IsFolder(const fs::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A file's bytes, or a stream's until its writer closes it: a pipe then fails as broken.
void ReadToEnd(HANDLE handle, std::string& bytes) {
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(handle, buffer, sizeof buffer, &got, nullptr)) {
            const DWORD error = GetLastError();
            if (error == ERROR_BROKEN_PIPE) return;
            throw Failure("cannot read", SystemError(error));
        }
        if (got == 0) return;
        bytes.append(buffer, got);
    }
}

bool WriteAll(HANDLE file, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) return false;
        done += written;
    }
    return true;
}

}  // namespace

fs::path FinalPath(HANDLE file) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
        if (length == 0) return fs::path();
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(length);  // the size it needs, its NUL with it
    }
}

InputFile::~InputFile() {
    if (_view) UnmapViewOfFile(_view);
    if (AsHandle(_handle) != INVALID_HANDLE_VALUE) CloseHandle(AsHandle(_handle));
}

std::error_code InputFile::Open(const fs::path& path) {
    const HANDLE handle = OpenForReading(path);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return IsFolder(path) ? std::make_error_code(std::errc::is_a_directory) : SystemError(error);
    }
    _handle = reinterpret_cast<std::intptr_t>(handle);
    return {};
}

std::int64_t InputFile::ReadSome(std::uint64_t offset, std::size_t size, unsigned char* out, std::error_code& error) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    if (!ReadFile(AsHandle(_handle), out, static_cast<DWORD>(std::min<std::size_t>(size, 1 << 30)), &got, &at)) {
        const DWORD code = GetLastError();
        if (code == ERROR_HANDLE_EOF) return 0;
        error = SystemError(code);
        return -1;
    }
    return got;
}

bool InputFile::Size(std::uint64_t& size) {
    LARGE_INTEGER length;
    if (!GetFileSizeEx(AsHandle(_handle), &length)) return false;
    size = static_cast<std::uint64_t>(length.QuadPart);
    return true;
}

const unsigned char* InputFile::Map(std::uint64_t size) {
    if (_view) return _viewSize >= size ? static_cast<const unsigned char*>(_view) : nullptr;
    if (size == 0 || size > SIZE_MAX) return nullptr;
    const HANDLE mapping = CreateFileMappingW(AsHandle(_handle), nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (!mapping) return nullptr;
    // The view keeps the mapping.
    _view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, static_cast<SIZE_T>(size));
    CloseHandle(mapping);
    _viewSize = _view ? size : 0;
    return static_cast<const unsigned char*>(_view);
}

// Opened for reading, tried again while another program holds it. INVALID_HANDLE_VALUE with the error in
// GetLastError.
HANDLE OpenWhileInUse(const fs::path& file) {
    HANDLE handle = INVALID_HANDLE_VALUE;
    WhileInUse([&] { return (handle = OpenForReading(file)) != INVALID_HANDLE_VALUE; });
    return handle;
}

WholeFile ReadWholeFile(const fs::path& file) {
    WholeFile contents;
    contents.file = file;
    const Handle handle(OpenWhileInUse(file));
    if (handle.Get() == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return contents;
        if (IsFolder(file)) throw FileError("is not a regular file");
        throw Failure("cannot open", SystemError(error));
    }
    if (fs::path final = FinalPath(handle.Get()); !final.empty()) contents.file = std::move(final);
    ReadToEnd(handle.Get(), contents.bytes.emplace());
    return contents;
}

std::string ReadStream(const fs::path& file) {
    const Handle handle(OpenWhileInUse(file));
    if (handle.Get() == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (IsFolder(file)) throw FileError("is a folder");
        throw Failure("cannot open", SystemError(error));
    }
    std::string bytes;
    ReadToEnd(handle.Get(), bytes);
    return bytes;
}

std::string ReadStandardInput() {
    std::string bytes;
    ReadToEnd(GetStdHandle(STD_INPUT_HANDLE), bytes);
    return bytes;
}

void ReplaceWholeFile(const fs::path& file, const std::string& bytes, std::optional<fs::perms>) {
    // A name beside the file's, in the same folder, so that the rename stays on one volume. Closed before it
    // is moved, as an image file's must be for ReplaceFileW: a cleaner of another run that comes in between
    // finds it unheld and removes it, the move then fails and the old file stays.
    const TemporaryFile temporary(file);
    const HANDLE handle = temporary.Handle();
    if (handle == INVALID_HANDLE_VALUE) throw Failure("cannot write", SystemError(GetLastError()));
    bool written = WriteAll(handle, bytes) && FlushFileBuffers(handle);
    DWORD error = written ? 0 : GetLastError();
    CloseHandle(handle);
    // One step that leaves either file whole, done on the disk before it returns.
    const auto move = [&] {
        const DWORD flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
        return MoveFileExW(temporary.Path().c_str(), file.c_str(), flags) != 0;
    };
    written = written && WhileInUse(move, true);
    if (!written) {
        const bool moving = error == 0;
        if (moving) error = GetLastError();
        DeleteFileW(temporary.Path().c_str());
        if (moving && (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION))
            throw Failure("cannot write: another program holds it open, or it is read-only", SystemError(error));
        throw Failure("cannot write", SystemError(error));
    }
}

void RemoveFile(const fs::path& file) {
    if (!WhileInUse([&] { return DeleteFileW(file.c_str()) != 0; }))
        throw Failure("cannot remove", SystemError(GetLastError()));
}

#else

namespace {

std::error_code LastError() { return std::error_code(errno, std::system_category()); }

// Asking for the umask sets it for a moment, which must not happen while
// another thread creates a file: so it is asked before main.
const mode_t kNewFileMode = [] {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}();

// Where a symbolic link leads, through any links after it: a file, or the name of one that is not there.
// Never made lexically normal: the system takes a link's ".." from where the link is.
fs::path LinkedFile(fs::path path) {
    // As many links as the system follows in one path.
    for (int links = 0; links < 40; ++links) {
        std::error_code error;
        const fs::path target = fs::read_symlink(path, error);
        if (error == std::errc::invalid_argument || error == std::errc::no_such_file_or_directory) return path;
        if (error) throw Failure("cannot open", error);
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    throw Failure("cannot open", std::make_error_code(std::errc::too_many_symbolic_link_levels));
}

// A file's bytes, or a stream's until its writer closes it.
void ReadToEnd(int fd, std::string& bytes) {
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw Failure("cannot read", LastError());
        if (got == 0) return;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

InputFile::~InputFile() {
    if (_view) ::munmap(_view, _viewSize);
    if (_handle >= 0) ::close(static_cast<int>(_handle));
}

std::error_code InputFile::Open(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return LastError();
    _handle = fd;
    return {};
}

std::int64_t InputFile::ReadSome(std::uint64_t offset, std::size_t size, unsigned char* out, std::error_code& error) {
    for (;;) {
        const ssize_t got = ::pread(static_cast<int>(_handle), out, size, static_cast<off_t>(offset));
        if (got >= 0) return got;
        if (errno == EINTR) continue;
        error = LastError();
        return -1;
    }
}

bool InputFile::Size(std::uint64_t& size) {
    struct stat status {};
    if (::fstat(static_cast<int>(_handle), &status) != 0) return false;
    size = static_cast<std::uint64_t>(status.st_size);
    return true;
}

const unsigned char* InputFile::Map(std::uint64_t size) {
    if (_view) return _viewSize >= size ? static_cast<const unsigned char*>(_view) : nullptr;
    if (size == 0 || size > SIZE_MAX) return nullptr;
    void* view = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_PRIVATE, static_cast<int>(_handle), 0);
    if (view == MAP_FAILED) return nullptr;
    _view = view;
    _viewSize = size;
    return static_cast<const unsigned char*>(_view);
}

WholeFile ReadWholeFile(const fs::path& file) {
    WholeFile contents;
    contents.file = file;
    // A link is refused here, which costs a file that is none a look of its own.
    int opened = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (opened < 0 && errno == ELOOP) {
        contents.file = LinkedFile(file);
        opened = ::open(contents.file.c_str(), O_RDONLY | O_CLOEXEC);
    }
    Descriptor fd(opened);
    if (fd.Get() < 0) {
        if (errno == ENOENT) return contents;
        throw Failure("cannot open", LastError());
    }
    struct stat status;
    if (::fstat(fd.Get(), &status) != 0) throw Failure("cannot read", LastError());
    if (!S_ISREG(status.st_mode)) throw FileError("is not a regular file");
    contents.permissions = static_cast<fs::perms>(status.st_mode & 07777);
    ReadToEnd(fd.Get(), contents.bytes.emplace());
    return contents;
}

std::string ReadStream(const fs::path& file) {
    Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) throw Failure("cannot open", LastError());
    struct stat status;
    if (::fstat(fd.Get(), &status) == 0 && S_ISDIR(status.st_mode)) throw FileError("is a folder");
    std::string bytes;
    ReadToEnd(fd.Get(), bytes);
    return bytes;
}

std::string ReadStandardInput() {
    std::string bytes;
    ReadToEnd(STDIN_FILENO, bytes);
    return bytes;
}

void ReplaceWholeFile(const fs::path& file, const std::string& bytes, std::optional<fs::perms> permissions) {
    // A hidden name beside the file's: the rename stays within one file system. Its descriptor, which holds
    // its lock, is closed after the rename.
    const TemporaryFile temporary(file);
    Descriptor fd(temporary.Descriptor());
    if (fd.Get() < 0) throw Failure("cannot write", LastError());
    const mode_t mode = permissions ? static_cast<mode_t>(*permissions) : kNewFileMode;
    const bool written = WriteAll(fd.Get(), bytes) && ::fchmod(fd.Get(), mode) == 0 && ::fsync(fd.Get()) == 0 &&
                         ::rename(temporary.Path().c_str(), file.c_str()) == 0;
    if (!written) {
        const std::error_code error = LastError();
        ::unlink(temporary.Path().c_str());
        throw Failure("cannot write", error);
    }
}

void RemoveFile(const fs::path& file) {
    if (::unlink(file.c_str()) != 0) throw Failure("cannot remove", LastError());
}

#endif
