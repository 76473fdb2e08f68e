#include "whole_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

#if defined(_WIN32)
int SyncFile(int fd) { return _commit(fd); }
// One step that leaves either file whole, and done before it returns.
bool MoveOver(const std::string& from, const std::string& to) {
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
#else
constexpr int O_BINARY = 0;
int SyncFile(int fd) { return fsync(fd); }
bool MoveOver(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }
#endif

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t chunk = std::min<std::size_t>(bytes.size() - done, 1 << 20);
        const auto written = write(fd, bytes.data() + done, static_cast<unsigned>(chunk));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// The file that actually changes: through a symbolic link, its target, so the
// link stays a link. The new file keeps the old one's permissions.
std::string TargetOf(const std::string& path) {
#if !defined(_WIN32)
    if (char* real = realpath(path.c_str(), nullptr)) {
        std::string target(real);
        std::free(real);
        return target;
    }
#endif
    return path;
}

void KeepPermissions([[maybe_unused]] int fd, [[maybe_unused]] const std::string& target) {
#if !defined(_WIN32)
    struct stat old;
    if (stat(target.c_str(), &old) == 0) fchmod(fd, old.st_mode & 07777);
#endif
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return errno == ENOENT;
    char buffer[65536];
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, count);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

bool ReplaceWholeFile(const std::string& path, const std::string& bytes) {
    const std::string target = TargetOf(path);
    // A file the user may not write (read-only, say) stays as it is, though
    // the folder would let another file take its place.
    if (access(target.c_str(), W_OK) != 0 && errno != ENOENT) return false;
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%08x~", static_cast<unsigned>(random()));
        const std::string temporary = target + suffix;
        const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_BINARY, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        KeepPermissions(fd, target);
        bool ok = WriteAll(fd, bytes) && SyncFile(fd) == 0;
        ok = close(fd) == 0 && ok;
        if (ok && MoveOver(temporary, target)) return true;
        std::remove(temporary.c_str());
        return false;
    }
    return false;
}
