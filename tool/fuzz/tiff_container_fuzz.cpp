// Any bytes as a TIFF file, the last two choosing new keyword blocks: the
// file is refused, or written so that its other blocks stay as they were, the
// new blocks read back and a second write of them changes no byte.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tool/embedded/tiff_container.h"

namespace {

bool Same(const std::vector<Block>& a, const std::vector<Block>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].bytes != b[i].bytes) return false;
    return true;
}

// Two bits of choice: the block as read, removed, short enough to fit its
// entry, or longer.
void Choose(std::optional<std::string>& block, unsigned choice, std::size_t length, char fill) {
    switch (choice & 3) {
    case 1: block.reset(); break;
    case 2: block = std::string(length % 5, fill); break;
    case 3: block = std::string(5 + length, fill); break;
    }
}

bool Refused(const std::function<void()>& call) {
    try {
        call();
    } catch (const EmbeddedError&) {
        return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const unsigned choice = data[size - 2];
    const std::size_t length = data[size - 1];
    const std::string_view file(reinterpret_cast<const char*>(data), size - 2);
    const TiffContainer tiff;

    KeywordBlocks blocks;
    if (Refused([&] { blocks = tiff.Read(file); })) {
        if (!Refused([&] { tiff.Blocks(file); }) || !Refused([&] { tiff.Write(file, blocks); })) __builtin_trap();
        return 0;
    }
    Choose(blocks.xmp, choice, length, 'x');
    Choose(blocks.iptc, choice >> 2, length, 'i');
    Choose(blocks.photoshop, choice >> 4, length, 'p');
    std::string written;
    if (Refused([&] { written = tiff.Write(file, blocks); })) return 0;  // a full IFD0, say

    const KeywordBlocks read = tiff.Read(written);
    if (read.xmp != blocks.xmp || read.iptc != blocks.iptc || read.photoshop != blocks.photoshop) __builtin_trap();
    if (!Same(tiff.Blocks(written), tiff.Blocks(file))) __builtin_trap();
    if (tiff.Write(written, blocks) != written) __builtin_trap();
    return 0;
}
