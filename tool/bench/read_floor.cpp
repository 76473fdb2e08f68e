// The floor under quenlow tag's reading of files: the same walk (folders
// recursively, names sorted), each file opened, its first 64 KiB read and the
// file closed, one after the other, nothing parsed. Prints the number of files.
//   read_floor FOLDER...

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

void Walk(const fs::path& folder, std::vector<fs::path>& files) {
    std::vector<fs::directory_entry> entries{fs::directory_iterator(folder), fs::directory_iterator()};
    std::sort(entries.begin(), entries.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
        return a.path().filename().native() < b.path().filename().native();
    });
    for (const fs::directory_entry& entry : entries) {
        if (entry.is_directory())
            Walk(entry.path(), files);
        else
            files.push_back(entry.path());
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) Walk(argv[i], files);
    static unsigned char chunk[64 * 1024];
    std::size_t read = 0;
    for (const fs::path& file : files) {
        const int descriptor = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0) continue;
        if (::read(descriptor, chunk, sizeof chunk) >= 0) ++read;
        close(descriptor);
    }
    std::printf("%zu\n", read);
    return read == files.size() ? 0 : 1;
}
