// The floor under quenlow tag --write-embedded's writing of files: the safe
// write that ImageFile::Replace makes, nothing parsed. Each file of a folder is
// read whole, written unchanged to a temporary file beside it, flushed to the
// disk, renamed over the old one, and the folder flushed; on as many threads as
// the machine has cores, the tool's number of jobs for --write-embedded.
// Prints the number of files written.
//   write_floor FOLDER

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool ReadAll(const fs::path& file, std::string& bytes) {
    const int descriptor = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return false;
    struct stat status;
    bool done = fstat(descriptor, &status) == 0;
    bytes.resize(done ? static_cast<std::size_t>(status.st_size) : 0);
    for (std::size_t at = 0; done && at < bytes.size();) {
        const ssize_t got = pread(descriptor, bytes.data() + at, bytes.size() - at, static_cast<off_t>(at));
        done = got > 0;
        at += done ? static_cast<std::size_t>(got) : 0;
    }
    close(descriptor);
    return done;
}

bool Replace(const fs::path& file, const std::string& bytes) {
    std::string name = (file.parent_path() / ("." + file.filename().string() + ".XXXXXX")).string();
    const int descriptor = mkostemp(name.data(), O_CLOEXEC);
    if (descriptor < 0) return false;
    bool done = true;
    for (std::size_t at = 0; done && at < bytes.size();) {
        const ssize_t written = write(descriptor, bytes.data() + at, bytes.size() - at);
        done = written > 0;
        at += done ? static_cast<std::size_t>(written) : 0;
    }
    done = fsync(descriptor) == 0 && done;
    done = close(descriptor) == 0 && done;
    if (!done || rename(name.c_str(), file.c_str()) != 0) {
        unlink(name.c_str());
        return false;
    }
    const int folder = open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_floor FOLDER\n");
        return 2;
    }
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(argv[1]))
        if (entry.is_regular_file() && entry.path().filename().native()[0] != '.') files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::atomic<std::size_t> next{0}, written{0};
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i)
        workers.emplace_back([&] {
            std::string bytes;
            for (std::size_t n; (n = next++) < files.size();)
                if (ReadAll(files[n], bytes) && Replace(files[n], bytes)) ++written;
        });
    for (std::thread& worker : workers) worker.join();
    std::printf("%zu\n", written.load());
    return written == files.size() ? 0 : 1;
}
