// Any bytes as an image file to write keywords into. The first byte picks the
// format (JPEG, PNG, WebP, TIFF, DNG, JPEG XL, PSD, HEIF, or "JPEG split",
// whose packets must split into extended XMP), the second which keyword blocks change
// and which keywords are wanted, the third how long the changed blocks are (an
// odd length, for a longer XMP packet, the length of the old one where a
// container writes it in its place); the rest is the file.
// QUENLOW_FUZZ_FORMAT=NAME (one of those names) takes every input as a
// file of that format instead, to fuzz one container alone.
//
// Two things are held to their promises. The container: a file it reads, it
// writes again with other keyword blocks (kept, removed, a few bytes, or
// longer) so that the blocks read back, every other block is as it was (and
// what describes a packet that stays) and a second write changes no byte, or
// it refuses; a file it cannot read or
// list it refuses, or writes without a fault. The writer: it refuses the
// file, finds nothing to change, or makes a file that passes its own proof,
// and a second pass over that file changes nothing.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <exiv2/exiv2.hpp>

#include "tool/embedded/formats.h"
#include "tool/embedded/keyword_update.h"
#include "tool/imageinfo/exiv2_setup.h"
#include "tool/keywords/keyword_error.h"

namespace {

// The formats that are written, and JPEG with a smaller limit: inputs stay
// small, and their packets split into extended XMP all the same.
const std::vector<EmbeddedFormat>& Formats() {
    static const std::vector<EmbeddedFormat> formats = [] {
        std::vector<EmbeddedFormat> all = WrittenFormats();
        EmbeddedFormat split = all.front();
        split.name = "JPEG split";
        split.xmpLimit = 2048;
        all.push_back(split);
        return all;
    }();
    return formats;
}

// The format that QUENLOW_FUZZ_FORMAT names, if it names one.
const EmbeddedFormat* PinnedFormat() {
    static const EmbeddedFormat* const pinned = [] {
        const char* name = std::getenv("QUENLOW_FUZZ_FORMAT");
        if (!name) return static_cast<const EmbeddedFormat*>(nullptr);
        for (const EmbeddedFormat& format : Formats())
            if (std::strcmp(name, format.name) == 0) return &format;
        std::fprintf(stderr, "QUENLOW_FUZZ_FORMAT: no format %s\n", name);
        std::abort();
    }();
    return pinned;
}

// Keywords of every kind: with a category path, a name alone, and one too
// long for IPTC-IIM whose 64th byte falls inside a character.
const std::vector<Keyword>& Known() {
    static const std::vector<Keyword> known = [] {
        PrepareExiv2();
        std::vector<Keyword> keywords;
        keywords.push_back(*AttributeKeyword("形状\\向き", "横長"));
        keywords.push_back(*AttributeKeyword("", "16:9"));
        keywords.push_back(*AttributeKeyword("places", "harbour"));
        std::string longName = "a";
        for (int i = 0; i < 30; ++i) longName += "長";
        keywords.push_back(*AttributeKeyword("形状", longName));
        return keywords;
    }();
    return known;
}

bool Same(const std::vector<Block>& a, const std::vector<Block>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].bytes != b[i].bytes) return false;
    return true;
}

// Two bits of choice: the block as read, removed, short enough to fit a TIFF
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

void CheckContainer(const Container& container, std::string_view file, unsigned choice, std::size_t length) {
    KeywordBlocks blocks;
    // A damaged keyword block (PNG's compressed packet, say) is refused by
    // Read alone, damaged image data (a WebP bitstream's header) by Blocks
    // alone: the rest of the file may still list and write.
    std::vector<Block> old;
    if (Refused([&] { blocks = container.Read(file); }) || Refused([&] { old = container.Blocks(file); })) {
        Refused([&] { container.Write(file, blocks); });
        return;
    }
    const bool hadPacket = blocks.xmp.has_value();
    Choose(blocks.xmp, choice, length, 'x');
    if (const std::optional<XmpPlace> place = container.PacketPlace(file); place && (choice & 3) == 3 && length % 2)
        blocks.xmp = std::string(place->size, 'x');
    Choose(blocks.iptc, choice >> 2, length, 'i');
    Choose(blocks.photoshop, choice >> 4, length, 'p');
    // An extended packet goes with the packet that names it.
    if ((choice & 3) != 0) blocks.extendedXmp.reset();
    std::string written;
    if (Refused([&] { written = container.Write(file, blocks); })) return;  // a full IFD0, PNG's IPTC, say

    const KeywordBlocks read = container.Read(written);
    if (read.xmp != blocks.xmp || read.extendedXmp != blocks.extendedXmp || read.iptc != blocks.iptc ||
        read.photoshop != blocks.photoshop)
        __builtin_trap();
    if (!Same(container.Blocks(written), old)) __builtin_trap();
    if (hadPacket && blocks.xmp && !Same(container.PacketBlocks(written), container.PacketBlocks(file))) __builtin_trap();
    if (container.Write(written, blocks) != written) __builtin_trap();
}

void CheckWriter(EmbeddedFormat format, std::string_view file, unsigned choice) {
    const std::vector<Keyword>& known = Known();
    static const KeywordMerge merge(known, true);
    // What is wanted: all, some, or nothing (as untag).
    std::vector<Keyword> wanted;
    if ((choice >> 6) % 3 == 0) wanted = known;
    if ((choice >> 6) % 3 == 1) wanted = {known[0], known[3]};
    try {
        format = ConfirmFormat(format, file);
        if (!format.container) return;
        const EmbeddedChange change = UpdateKeywords(format, file, merge, wanted);
        if (change.changed && UpdateKeywords(format, change.file, merge, wanted).changed) __builtin_trap();
    } catch (const VerificationError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        __builtin_trap();
    } catch (const EmbeddedError&) {
    } catch (const KeywordError&) {
    } catch (const Exiv2::AnyError&) {
    }
}

// Whether the seed NAME.seed of a folder of the corpus (NAME with the file's
// own extension) drives its file as the format that FormatOf gives it. A
// seed found with QUENLOW_FUZZ_FORMAT keeps the first byte it happened to
// have, which may pick another format.
bool SeedPicksItsFormat(const std::filesystem::path& seed) {
    std::ifstream in(seed, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 3) return false;
    const EmbeddedFormat& picked = Formats()[static_cast<unsigned char>(bytes[0]) % Formats().size()];
    const std::string_view file = std::string_view(bytes).substr(3);
    EmbeddedFormat format = FormatOf(file, seed.stem());
    try {
        format = ConfirmFormat(format, file);
    } catch (const EmbeddedError&) {
    }
    if (format.container == picked.container && format.dng == picked.dng) return true;
    std::fprintf(stderr, "seed %s: its first byte picks %s, its file is %s\n", seed.string().c_str(), picked.name,
                 format.name);
    return false;
}

}  // namespace

// Every seed of the corpus folders named on the command line picks its own format.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    bool right = true;
    for (int i = 1; i < *argc; ++i) {
        std::error_code error;
        if ((*argv)[i][0] == '-' || !std::filesystem::is_directory((*argv)[i], error)) continue;
        for (const auto& entry : std::filesystem::directory_iterator((*argv)[i], error))
            if (entry.path().extension() == ".seed") right = SeedPicksItsFormat(entry.path()) && right;
    }
    if (!right) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const EmbeddedFormat& format = PinnedFormat() ? *PinnedFormat() : Formats()[data[0] % Formats().size()];
    const std::string_view file(reinterpret_cast<const char*>(data) + 3, size - 3);
    CheckContainer(*format.container, file, data[1], data[2]);
    CheckWriter(format, file, data[1]);
    return 0;
}
