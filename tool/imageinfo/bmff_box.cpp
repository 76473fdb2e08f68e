/*
 * Parses and writes the box headers of ISO media files and tells from a file's first box what kind
 * of file it is. ParseBoxHeader is the base: ChildBoxes walks a range with it, while IsMovieStart
 * and LeadingFileType apply it to the file's start. Malformed input gives an empty optional or
 * false, not an exception.
 */
#include "bmff_box.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>

#include "byte_order.h"

// available is how many bytes can be read at data, room how many the box may span, so a short
// prefix of a large box is enough.
std::optional<BoxHeader> ParseBoxHeader(const unsigned char* data, std::size_t available, std::uint64_t start,
                                        std::uint64_t room) {
    if (available < 8 || room < 8) return std::nullopt;
    BoxHeader box;
    box.start = start;
    box.type.assign(reinterpret_cast<const char*>(data + 4), 4);
    box.headerSize = 8;
    // Size 1 means that a 64-bit size follows the type, size 0 that the box fills its room.
    const std::uint32_t size = static_cast<std::uint32_t>(BigEndian(data, 4));
    if (size == 1) {
        if (available < 16 || room < 16) return std::nullopt;
        box.largeSize = true;
        box.headerSize = 16;
        box.size = BigEndian(data + 8, 8);
    } else if (size == 0) {
        box.toEnd = true;
        box.size = room;
    } else {
        box.size = size;
    }
    if (box.type == "uuid") {
        if (available < box.headerSize + 16u || room < box.headerSize + 16u) return std::nullopt;
        box.userType.assign(reinterpret_cast<const char*>(data + box.headerSize), 16);
        box.headerSize += 16;
    }
    // The size counts the header too, so a compact uuid box needs at least 24 bytes. This bound
    // also makes ChildBoxes advance with each box.
    if (box.size < box.headerSize || box.size > room) return std::nullopt;
    return box;
}

std::optional<std::vector<BoxHeader>> ChildBoxes(std::string_view file, std::uint64_t from, std::uint64_t to,
                                                 bool movieList) {
    if (from > to || to > file.size()) return std::nullopt;
    const auto* data = reinterpret_cast<const unsigned char*>(file.data());
    std::vector<BoxHeader> boxes;
    // In a movie list fewer than 8 bytes may be left over, such as QuickTime's closing 32-bit
    // zero; elsewhere they fail the whole list.
    for (std::uint64_t at = from; at < to && !(movieList && to - at < 8);) {
        const std::uint64_t room = to - at;
        const auto box = ParseBoxHeader(data + at, static_cast<std::size_t>(std::min<std::uint64_t>(room, kLargestBoxHeader)),
                                        at, room);
        if (!box) return std::nullopt;
        at = box->End();
        boxes.push_back(*box);
    }
    return boxes;
}

// size is the payload without the header: 100 gives a size field of 108, or 116 in the large form.
// An old box keeps its form, so its header does not change length; a compact one that outgrows 32
// bits gives nothing.
std::optional<std::string> BoxHeaderBytes(std::string_view type, std::uint64_t size, const BoxHeader* old) {
    std::string out;
    if (old && old->toEnd) {
        AppendBigEndian(out, 0, 4);
        out += type;
    } else if (old ? old->largeSize : size > 0xFFFFFFFFu - 8) {
        AppendBigEndian(out, 1, 4);
        out += type;
        AppendBigEndian(out, 16 + size, 8);
    } else {
        if (size > 0xFFFFFFFFu - 8) return std::nullopt;
        AppendBigEndian(out, 8 + size, 4);
        out += type;
    }
    return out;
}

std::optional<FullBoxHeader> ParseFullBoxHeader(const unsigned char* data, std::size_t available) {
    if (available < 4) return std::nullopt;
    return FullBoxHeader{data[0], static_cast<std::uint32_t>(BigEndian(data + 1, 3))};
}

bool FileType::Has(std::string_view brand) const {
    return major == brand || std::find(compatible.begin(), compatible.end(), brand) != compatible.end();
}

bool FileType::NamesHeifImages() const {
    static const std::string_view kBrands[] = {"mif1", "mif2", "msf1", "miaf", "heic", "heix",
                                               "heim", "heis", "hevc", "hevx", "hevm", "hevs"};
    return NamesAvif() ||
           std::any_of(std::begin(kBrands), std::end(kBrands), [&](std::string_view brand) { return Has(brand); });
}

bool FileType::NamesAvif() const { return Has("avif") || Has("avis") || Has("avio"); }

std::optional<FileType> ParseFileType(const unsigned char* data, std::size_t size) {
    if (size < 8 || size % 4 != 0) return std::nullopt;
    FileType type;
    type.major.assign(reinterpret_cast<const char*>(data), 4);
    type.minorVersion = static_cast<std::uint32_t>(BigEndian(data + 4, 4));
    for (std::size_t at = 8; at < size; at += 4) type.compatible.emplace_back(reinterpret_cast<const char*>(data + at), 4);
    return type;
}

bool IsMovieStart(const unsigned char* data, std::size_t size) {
    static const std::string_view kQuickTimeFirstBoxes[] = {"moov", "mdat", "wide", "free", "skip", "pnot"};
    // The room is unbounded because data may be just the file's start, and the first box, an mdat
    // say, can reach far beyond it.
    const auto box = ParseBoxHeader(data, size, 0, std::numeric_limits<std::uint64_t>::max());
    if (!box) return false;
    if (box->type == "ftyp") {
        // The brands the given bytes hold, whole ones.
        const auto held = static_cast<std::size_t>(std::min<std::uint64_t>(box->size, size) - box->headerSize);
        // Of a 32-byte ftyp box cut off after 26 bytes, 18 payload bytes are held and 16 parsed:
        // major brand, version and two compatible brands.
        const auto type = ParseFileType(data + box->headerSize, held / 4 * 4);
        return type && !type->NamesHeifImages() && !IsCanonRawStart(data, size);
    }
    return std::find(std::begin(kQuickTimeFirstBoxes), std::end(kQuickTimeFirstBoxes), box->type) !=
           std::end(kQuickTimeFirstBoxes);
}

bool IsCanonRawStart(const unsigned char* data, std::size_t size) {
    return size >= 12 && std::memcmp(data + 4, "ftypcrx ", 8) == 0;
}

std::optional<FileType> LeadingFileType(const unsigned char* data, std::size_t size) {
    // With size as the room, an ftyp box that the given bytes cut off is refused, whereas
    // IsMovieStart makes do with the brands it has.
    const auto box = ParseBoxHeader(data, std::min(size, kLargestBoxHeader), 0, size);
    if (!box || box->type != "ftyp") return std::nullopt;
    return ParseFileType(data + box->headerSize, static_cast<std::size_t>(box->size - box->headerSize));
}
