#include "image_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "container.h"
#include "tool/platform/descriptor.h"
#include "tool/platform/temporary_file.h"

namespace {

EmbeddedError SystemError(const char* doing, int error) {
    return EmbeddedError(std::string(doing) + ": " + std::strerror(error));
}

// In parts: a signal comes only between system calls, and a photo's write in
// one call would keep a second Ctrl-C from ending the process at once.
bool WriteAll(int fd, std::string_view bytes) {
    constexpr std::size_t kPart = 1 << 20;
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), std::min(bytes.size(), kPart));
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::string ReadFrom(int fd, off_t offset, std::size_t most) {
    std::string bytes(most, '\0');
    std::size_t done = 0;
    while (done < most) {
        const ssize_t got = ::pread(fd, bytes.data() + done, most - done, offset + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw SystemError("cannot read", errno);
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return bytes;
}

std::filesystem::path Folder(const std::filesystem::path& file) {
    return file.has_parent_path() ? file.parent_path() : ".";
}

}  // namespace

struct ImageFile::Opened {
    explicit Opened(int fd) : descriptor(fd) {}
    ~Opened() { ::close(descriptor); }
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;

    int descriptor;
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    ino_t inode = 0;
    dev_t device = 0;
    off_t size = 0;
    timespec modified{};
};

ImageFile::ImageFile(const std::filesystem::path& path) : _target(path) {
    // A link's file is the one to replace, in its own folder.
    struct stat status;
    if (::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
        std::error_code error;
        _target = std::filesystem::canonical(path, error);
        if (error) throw EmbeddedError("cannot open: " + error.message());
    }
}

ImageFile::~ImageFile() = default;

std::string ImageFile::Place() const {
    struct stat folder;
    if (::stat(Folder(_target).c_str(), &folder) != 0) throw SystemError("cannot open", errno);
    return std::to_string(folder.st_dev) + ":" + std::to_string(folder.st_ino) + "/" + _target.filename().string();
}

void ImageFile::Open() {
    struct stat status;
    Descriptor fd(::open(_target.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) throw SystemError("cannot open", errno);
    if (::fstat(fd.Get(), &status) != 0) throw SystemError("cannot read", errno);
    if (!S_ISREG(status.st_mode)) throw EmbeddedError("is not a regular file");
    _opened = std::make_unique<Opened>(fd.Release());
    _opened->mode = status.st_mode & 07777;
    _opened->owner = status.st_uid;
    _opened->group = status.st_gid;
    _opened->inode = status.st_ino;
    _opened->device = status.st_dev;
    _opened->size = status.st_size;
    _opened->modified = status.st_mtim;
}

std::string ImageFile::Head(std::size_t count) { return ReadFrom(_opened->descriptor, 0, count); }

std::string ImageFile::ReadAll() {
    std::string bytes = ReadFrom(_opened->descriptor, 0, static_cast<std::size_t>(_opened->size));
    // A file that grew since it was opened is read to its end; Replace then
    // finds it changed.
    for (std::string more; !(more = ReadFrom(_opened->descriptor, static_cast<off_t>(bytes.size()), 1 << 16)).empty();)
        bytes += more;
    return bytes;
}

void ImageFile::CheckWritable() const {
    // The superuser may write anything; a file without write permission is
    // still one its owner meant to keep as it is.
    if ((_opened->mode & 0222) == 0) throw EmbeddedError("is read-only");
    if (::faccessat(AT_FDCWD, _target.c_str(), W_OK, AT_EACCESS) != 0) throw SystemError("cannot write", errno);
}

void ImageFile::Replace(std::string_view bytes, bool keepTime) {
    CheckWritable();
    const std::filesystem::path folder = Folder(_target);
    const TemporaryFile temporary(_target);
    // Open until the rename: it holds the temporary file's lock.
    Descriptor fd(temporary.Descriptor());
    if (fd.Get() < 0) throw SystemError("cannot write", errno);
    const auto fail = [&](const char* doing) {
        const int error = errno;
        ::unlink(temporary.Path().c_str());
        return SystemError(doing, error);
    };
    // The owner first: a change of owner clears the set-user-ID bits that the mode then sets.
    if (::fchown(fd.Get(), _opened->owner, _opened->group) != 0)
        (void)!::fchown(fd.Get(), static_cast<uid_t>(-1), _opened->group);
    const timespec times[2] = {{0, UTIME_OMIT}, _opened->modified};
    if (!WriteAll(fd.Get(), bytes) || ::fchmod(fd.Get(), _opened->mode) != 0 ||
        (keepTime && ::futimens(fd.Get(), times) != 0) || ::fsync(fd.Get()) != 0)
        throw fail("cannot write");
    // Someone else's change since the file was read would be lost.
    struct stat status;
    if (::stat(_target.c_str(), &status) != 0) throw fail("cannot write");
    if (status.st_ino != _opened->inode || status.st_dev != _opened->device || status.st_size != _opened->size ||
        status.st_mtim.tv_sec != _opened->modified.tv_sec || status.st_mtim.tv_nsec != _opened->modified.tv_nsec) {
        ::unlink(temporary.Path().c_str());
        throw EmbeddedError("was changed by someone else while being rewritten");
    }
    if (::rename(temporary.Path().c_str(), _target.c_str()) != 0) throw fail("cannot write");
    // The rename itself to the disk.
    Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.Get() >= 0) ::fsync(directory.Get());
}
