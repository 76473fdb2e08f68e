// Replaces the keyword blocks of a TIFF file, for tests that read the result
// with other programs. A block given as NAME=FILE is replaced by the file's
// bytes, NAME= removes it, a block not named stays as it is. The result is
// written only when its block list equals the old one.
//   tiff_container_driver IN OUT [xmp=FILE] [iptc=FILE] [photoshop=FILE]

#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tool/embedded/tiff_container.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool SameBlocks(const std::vector<Block>& a, const std::vector<Block>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || a[i].bytes != b[i].bytes) {
            std::cerr << "block " << a[i].name << " differs\n";
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: tiff_container_driver IN OUT [xmp=FILE] [iptc=FILE] [photoshop=FILE]\n";
        return 2;
    }
    try {
        const TiffContainer tiff;
        const std::string old = ReadFile(argv[1]);
        KeywordBlocks blocks = tiff.Read(old);
        for (int i = 3; i < argc; ++i) {
            const std::string argument = argv[i];
            const std::size_t equals = argument.find('=');
            const std::string name = argument.substr(0, equals);
            std::optional<std::string>* block = name == "xmp"         ? &blocks.xmp
                                                : name == "iptc"      ? &blocks.iptc
                                                : name == "photoshop" ? &blocks.photoshop
                                                                      : nullptr;
            if (!block || equals == std::string::npos) throw std::runtime_error("not a block: " + argument);
            const std::string file = argument.substr(equals + 1);
            *block = file.empty() ? std::nullopt : std::optional<std::string>(ReadFile(file));
        }
        const std::string written = tiff.Write(old, blocks);
        if (!SameBlocks(tiff.Blocks(old), tiff.Blocks(written))) return 1;
        std::ofstream out(argv[2], std::ios::binary);
        out << written;
        if (!out.flush()) throw std::runtime_error(std::string("cannot write ") + argv[2]);
    } catch (const std::exception& e) {
        std::cerr << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
