#include "sidecar_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sidecar_error.h"
#include "tool/platform/temporary_file.h"

namespace {

SidecarError SystemError(const char* doing) { return SidecarError(std::string(doing) + ": " + std::strerror(errno)); }

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : _fd(fd) {}
    ~Descriptor() {
        if (_fd >= 0) ::close(_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return _fd; }
    int Release() {
        const int fd = _fd;
        _fd = -1;
        return fd;
    }

private:
    int _fd;
};

// Asking for the umask sets it for a moment, which must not happen while
// another thread creates a file: so it is asked before main.
const mode_t kNewFileMode = [] {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}();

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

std::filesystem::path SidecarPath(const std::filesystem::path& image, SidecarName form) {
    std::filesystem::path sidecar = image;
    if (form == SidecarName::ImageExtXmp)
        sidecar += ".xmp";
    else
        sidecar.replace_extension(".xmp");
    return sidecar;
}

std::optional<SidecarContents> ReadSidecar(const std::filesystem::path& file) {
    Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) {
        if (errno == ENOENT) return std::nullopt;
        throw SystemError("cannot open");
    }
    struct stat status;
    if (::fstat(fd.Get(), &status) != 0) throw SystemError("cannot read");
    if (!S_ISREG(status.st_mode)) throw SidecarError("is not a regular file");
    SidecarContents contents;
    contents.mode = status.st_mode & 07777;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw SystemError("cannot read");
        if (got == 0) break;
        contents.text.append(buffer, static_cast<std::size_t>(got));
    }
    return contents;
}

void WriteSidecar(const std::filesystem::path& file, const std::string& text, std::optional<mode_t> mode) {
    // A hidden name beside the sidecar: the rename stays within one file system.
    const TemporaryFile temporary((file.parent_path() / ("." + file.filename().string() + ".XXXXXX")).string());
    Descriptor fd(temporary.Descriptor());
    if (fd.Get() < 0) throw SystemError("cannot write");
    const bool written = WriteAll(fd.Get(), text) && ::fchmod(fd.Get(), mode.value_or(kNewFileMode)) == 0 &&
                         ::fsync(fd.Get()) == 0 && ::close(fd.Release()) == 0 &&
                         ::rename(temporary.Path().c_str(), file.c_str()) == 0;
    if (!written) {
        const int error = errno;
        ::unlink(temporary.Path().c_str());
        errno = error;
        throw SystemError("cannot write");
    }
}
