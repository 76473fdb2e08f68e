#include "tiff_container.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <set>
#include <utility>

namespace {

const std::uint16_t kByte = 1;
const std::uint16_t kAscii = 2;
const std::uint16_t kShort = 3;
const std::uint16_t kLong = 4;
const std::uint16_t kSignedByte = 6;
const std::uint16_t kUndefined = 7;
const std::uint16_t kIfd = 13;

const std::uint16_t kDngVersion = 50706;

const std::uint64_t kHeaderSize = 8;
const std::uint64_t kEntrySize = 12;
const std::uint64_t kLargestFile = 0xFFFFFFFF;  // what a 32-bit offset reaches
const std::uint64_t kMostEntries = 0xFFFF;      // what a directory's 16-bit count holds
// Real files nest a few levels (IFD0, Exif, Interop), hold tens of
// directories and up to some hundred thousand strips or tiles; beyond these a
// file is damaged or built to exhaust us.
const int kDeepest = 8;
const std::size_t kMostDirectories = 256;
const std::size_t kMostBlocks = 1 << 20;

struct KeywordTag {
    std::uint16_t tag;
    std::optional<std::string> KeywordBlocks::*block;
    std::uint16_t type;  // as written, a type of single bytes
};

// IPTC is written as UNDEFINED rather than as the LONGs some writers use:
// LONGs pad the record with zeros, which readers then count into its digest.
const KeywordTag kKeywordTags[] = {
    {700, &KeywordBlocks::xmp, kByte},
    {33723, &KeywordBlocks::iptc, kUndefined},
    {34377, &KeywordBlocks::photoshop, kByte},
};

const KeywordTag* FindKeywordTag(std::uint16_t tag) {
    for (const KeywordTag& keyword : kKeywordTags)
        if (keyword.tag == tag) return &keyword;
    return nullptr;
}

// The tags whose values are offsets of further directories.
const std::pair<std::uint16_t, const char*> kPointerTags[] = {
    {330, "SubIFD"}, {34665, "Exif"}, {34853, "GPS"}, {40965, "Interop"}};

// The tags whose values are the offsets and lengths of image data.
struct DataTags {
    std::uint16_t offsets;
    std::uint16_t lengths;
    const char* name;
    bool required;  // whether offsets without lengths is an error
};

const DataTags kDataTags[] = {{273, 279, "strip", true}, {324, 325, "tile", true}, {513, 514, "JPEG data", false}};

std::uint64_t TypeSize(std::uint16_t type) {
    // none, BYTE, ASCII, SHORT, LONG, RATIONAL, SBYTE, UNDEFINED, SSHORT, SLONG, SRATIONAL, FLOAT, DOUBLE, IFD
    static const std::uint64_t sizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
    return type < std::size(sizes) ? sizes[type] : 0;
}

EmbeddedError Damaged(const std::string& what) { return EmbeddedError("damaged TIFF structure: " + what); }

struct Range {
    std::uint64_t offset;
    std::uint64_t size;
    std::uint64_t End() const { return offset + size; }
};

struct Entry {
    std::uint64_t at;  // where its 12 bytes are
    std::uint16_t tag;
    std::uint16_t type;
    std::uint32_t count;
    Range value;  // inline in the entry or elsewhere; empty for a type we do not know
    bool OutOfLine() const { return value.size > 4; }
};

// A TIFF file's directories and data, read and checked as a whole: IFD0's
// entries, and every other block with where it lies.
class TiffStructure {
public:
    explicit TiffStructure(std::string_view file);

    const std::vector<Entry>& Ifd0() const { return _ifd0; }
    std::uint64_t Ifd0Next() const { return _ifd0At + 2 + kEntrySize * _ifd0.size(); }
    const std::vector<Block>& Blocks() const { return _blocks; }
    // Where new data may begin: the file's end, or the start of the bytes at
    // its end that only IFD0 and its keyword values use, which a write leaves
    // unused.
    std::uint64_t Keep() const;

    std::uint32_t Read16(std::uint64_t at) const { return Read(at, 2); }
    std::uint32_t Read32(std::uint64_t at) const { return Read(at, 4); }
    void Put16(std::string& out, std::uint32_t value) const { Put(out, value, 2); }
    void Put32(std::string& out, std::uint32_t value) const { Put(out, value, 4); }

private:
    std::uint32_t Read(std::uint64_t at, int size) const;
    void Put(std::string& out, std::uint32_t value, int size) const;
    bool Fits(std::uint64_t offset, std::uint64_t size) const {
        return offset <= _file.size() && size <= _file.size() - offset;
    }
    // Data that a write must leave in place: within the file and clear of the
    // header's pointer to IFD0.
    bool Inside(const Range& range) const {
        return range.size == 0 || (range.offset >= kHeaderSize && Fits(range.offset, range.size));
    }
    // Reads the directory at `at` and those it points to; returns its pointer
    // to the next one.
    std::uint32_t Directory(std::uint64_t at, const std::string& name, int depth);
    Entry ReadEntry(std::uint64_t at, const std::string& name);
    void CheckKeywordEntry(const std::vector<Entry>& entries, const Entry& entry, const std::string& name);
    void Data(const std::vector<Entry>& entries, const std::string& name, const DataTags& tags);
    void List(const std::string& name, Range range);
    std::uint32_t Number(const Entry& entry, std::uint32_t index, const std::string& name, bool shortAllowed) const;

    std::string_view _file;
    bool _bigEndian = false;
    std::uint64_t _ifd0At = 0;
    std::vector<Entry> _ifd0;
    std::vector<Range> _ifd0Keywords;  // out-of-line values of IFD0's keyword entries
    std::vector<Block> _blocks;
    std::uint64_t _end = kHeaderSize;  // where the last block that stays in place ends
    std::set<std::uint64_t> _directories;
};

TiffStructure::TiffStructure(std::string_view file) : _file(file) {
    const std::string_view order = file.substr(0, 2);
    if (order != "II" && order != "MM") throw EmbeddedError("not a TIFF file");
    _bigEndian = order == "MM";
    if (file.size() < kHeaderSize) throw Damaged("the header is cut short");
    const std::uint32_t magic = Read16(2);
    if (magic == 43) throw EmbeddedError("a BigTIFF file, which is not written");
    if (magic != 42) throw EmbeddedError("not a TIFF file");
    _blocks.push_back({"header", file.substr(0, 4)});
    _ifd0At = Read32(4);
    if (_ifd0At == 0) throw Damaged("the header points to no IFD0");
    std::uint32_t next = static_cast<std::uint32_t>(_ifd0At);
    for (int index = 0; next != 0; ++index) next = Directory(next, "IFD" + std::to_string(index), 0);
}

std::uint32_t TiffStructure::Read(std::uint64_t at, int size) const {
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | static_cast<std::uint8_t>(_file[at + (_bigEndian ? i : size - 1 - i)]);
    return value;
}

void TiffStructure::Put(std::string& out, std::uint32_t value, int size) const {
    for (int i = 0; i < size; ++i) {
        const int shift = 8 * (_bigEndian ? size - 1 - i : i);
        out.push_back(static_cast<char>(value >> shift & 0xFF));
    }
}

std::uint32_t TiffStructure::Directory(std::uint64_t at, const std::string& name, int depth) {
    if (depth > kDeepest) throw Damaged(name + " is nested too deeply");
    if (_directories.size() == kMostDirectories)
        throw Damaged("more than " + std::to_string(kMostDirectories) + " directories");
    if (!_directories.insert(at).second) throw Damaged(name + " is a directory already read (a loop)");
    if (at < kHeaderSize || !Fits(at, 2)) throw Damaged(name + " lies outside the file");
    const std::uint64_t count = Read16(at);
    const Range structure{at, 2 + kEntrySize * count + 4};
    if (!Fits(structure.offset, structure.size)) throw Damaged(name + " runs past the end of the file");
    // The first directory read is IFD0, which a write replaces.
    const bool ifd0 = _directories.size() == 1;

    std::vector<Entry> entries;
    for (std::uint64_t i = 0; i < count; ++i) entries.push_back(ReadEntry(at + 2 + kEntrySize * i, name));
    const std::uint64_t nextAt = structure.End() - 4;
    for (const Entry& entry : entries) {
        const std::string entryName = name + " entry " + std::to_string(entry.tag);
        if (ifd0 && FindKeywordTag(entry.tag)) {
            CheckKeywordEntry(entries, entry, entryName);
            continue;
        }
        if (ifd0)
            _blocks.push_back({entryName, _file.substr(entry.at, kEntrySize)});  // moves with IFD0
        else
            List(entryName, {entry.at, kEntrySize});
        if (entry.OutOfLine()) List(entryName + " value", entry.value);
    }
    if (ifd0) {
        _ifd0At = at;
        _ifd0 = entries;
        _blocks.push_back({name + " next IFD", _file.substr(nextAt, 4)});
    } else {
        List(name + " next IFD", {nextAt, 4});
    }
    for (const DataTags& tags : kDataTags) Data(entries, name, tags);
    for (const Entry& entry : entries)
        for (const auto& [tag, child] : kPointerTags) {
            if (entry.tag != tag) continue;
            const std::string entryName = name + " entry " + std::to_string(entry.tag);
            for (std::uint32_t i = 0; i < entry.count; ++i)
                Directory(Number(entry, i, entryName, false),
                          name + " " + child + (entry.count > 1 ? std::to_string(i) : ""), depth + 1);
        }
    return Read32(nextAt);
}

Entry TiffStructure::ReadEntry(std::uint64_t at, const std::string& name) {
    Entry entry{at, static_cast<std::uint16_t>(Read16(at)), static_cast<std::uint16_t>(Read16(at + 2)), Read32(at + 4),
                {at + 8, 0}};
    entry.value.size = TypeSize(entry.type) * entry.count;
    if (entry.OutOfLine()) {
        entry.value.offset = Read32(at + 8);
        if (!Inside(entry.value))
            throw Damaged(name + " entry " + std::to_string(entry.tag) + " has its value outside the file");
    }
    return entry;
}

void TiffStructure::CheckKeywordEntry(const std::vector<Entry>& entries, const Entry& entry, const std::string& name) {
    if (std::count_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.tag == entry.tag; }) > 1)
        throw EmbeddedError("IFD0 has entry " + std::to_string(entry.tag) + " twice");
    const bool bytes = entry.type == kByte || entry.type == kAscii || entry.type == kSignedByte ||
                       entry.type == kUndefined || (entry.tag == 33723 && entry.type == kLong);
    if (!bytes) throw EmbeddedError(name + " is of type " + std::to_string(entry.type) + ", not bytes");
    if (entry.OutOfLine()) _ifd0Keywords.push_back(entry.value);
}

void TiffStructure::Data(const std::vector<Entry>& entries, const std::string& name, const DataTags& tags) {
    const Entry* offsets = nullptr;
    const Entry* lengths = nullptr;
    for (const Entry& entry : entries) {
        const Entry** found = entry.tag == tags.offsets ? &offsets : entry.tag == tags.lengths ? &lengths : nullptr;
        if (!found) continue;
        if (*found) throw Damaged(name + " has entry " + std::to_string(entry.tag) + " twice");
        *found = &entry;
    }
    if (!offsets && !lengths) return;
    const std::string offsetsName = name + " entry " + std::to_string(tags.offsets);
    const std::string lengthsName = name + " entry " + std::to_string(tags.lengths);
    if (!offsets || !lengths) {
        if (!tags.required) return;
        throw Damaged(name + " has entry " + std::to_string(offsets ? tags.offsets : tags.lengths) + " without entry " +
                      std::to_string(offsets ? tags.lengths : tags.offsets));
    }
    if (offsets->count != lengths->count)
        throw Damaged(name + " has " + std::to_string(offsets->count) + " " + tags.name + " offsets but " +
                      std::to_string(lengths->count) + " lengths");
    for (std::uint32_t i = 0; i < offsets->count; ++i) {
        const Range data{Number(*offsets, i, offsetsName, true), Number(*lengths, i, lengthsName, true)};
        const std::string dataName = name + " " + tags.name + " " + std::to_string(i);
        if (!Inside(data)) throw Damaged(dataName + " lies outside the file");
        List(dataName, data);
    }
}

void TiffStructure::List(const std::string& name, Range range) {
    if (_blocks.size() == kMostBlocks) throw Damaged("more than " + std::to_string(kMostBlocks) + " blocks");
    if (range.size == 0) {  // an empty strip may point anywhere
        _blocks.push_back({name, {}});
        return;
    }
    _blocks.push_back({name, _file.substr(range.offset, range.size)});
    _end = std::max(_end, range.End());
}

std::uint32_t TiffStructure::Number(const Entry& entry, std::uint32_t index, const std::string& name,
                                    bool shortAllowed) const {
    if (entry.type == kShort && shortAllowed) return Read16(entry.value.offset + 2 * index);
    if (entry.type == kLong || entry.type == kIfd) return Read32(entry.value.offset + 4 * index);
    throw Damaged(name + " is of type " + std::to_string(entry.type) + ", not offsets");
}

std::uint64_t TiffStructure::Keep() const {
    std::vector<Range> unused = _ifd0Keywords;
    unused.push_back({_ifd0At, Ifd0Next() + 4 - _ifd0At});
    std::sort(unused.begin(), unused.end(), [](const Range& a, const Range& b) { return a.offset < b.offset; });
    // From the end back: each of them, with at most the few zero bytes that
    // align what follows it.
    std::uint64_t keep = _file.size();
    for (auto range = unused.rbegin(); range != unused.rend(); ++range) {
        if (range->offset < _end || range->End() > keep || keep - range->End() >= 4) break;
        if (_file.substr(range->End(), keep - range->End()).find_first_not_of('\0') != std::string_view::npos) break;
        keep = range->offset;
    }
    return keep;
}

void PadToWord(std::string& out) {
    while (out.size() % 4) out.push_back('\0');
}

// The entry of a keyword block, its value appended to out when it does not fit the entry.
std::string NewKeywordEntry(const TiffStructure& tiff, const KeywordTag& keyword, const std::string& block,
                            std::string& out) {
    if (block.size() > kLargestFile) throw EmbeddedError("a keyword block is too large for a TIFF file");
    std::string entry;
    tiff.Put16(entry, keyword.tag);
    tiff.Put16(entry, keyword.type);
    tiff.Put32(entry, static_cast<std::uint32_t>(block.size()));
    if (block.size() <= 4) return entry + block + std::string(4 - block.size(), '\0');
    PadToWord(out);
    if (out.size() > kLargestFile) throw EmbeddedError("the file would grow beyond what a TIFF file can address");
    tiff.Put32(entry, static_cast<std::uint32_t>(out.size()));
    out += block;
    return entry;
}

}  // namespace

KeywordBlocks TiffContainer::Read(std::string_view file) const {
    const TiffStructure tiff(file);
    KeywordBlocks blocks;
    for (const Entry& entry : tiff.Ifd0()) {
        const KeywordTag* keyword = FindKeywordTag(entry.tag);
        if (!keyword) continue;
        blocks.*keyword->block = std::string(file.substr(entry.value.offset, entry.value.size));
    }
    return blocks;
}

std::string TiffContainer::Write(std::string_view file, const KeywordBlocks& blocks) const {
    if (blocks.extendedXmp) throw EmbeddedError("TIFF holds no extended XMP");
    const TiffStructure tiff(file);
    std::string out(file.substr(0, tiff.Keep()));
    std::map<std::uint16_t, std::string> fresh;
    for (const KeywordTag& keyword : kKeywordTags)
        if (const std::optional<std::string>& block = blocks.*keyword.block)
            fresh[keyword.tag] = NewKeywordEntry(tiff, keyword, *block, out);

    // The old entries in their order, the keyword entries replaced or
    // dropped; new ones before the first higher tag.
    std::vector<std::pair<std::uint16_t, std::string>> entries;
    for (const Entry& entry : tiff.Ifd0()) {
        if (!FindKeywordTag(entry.tag)) {
            entries.emplace_back(entry.tag, file.substr(entry.at, kEntrySize));
        } else if (const auto found = fresh.find(entry.tag); found != fresh.end()) {
            entries.emplace_back(*found);
            fresh.erase(found);
        }
    }
    for (const auto& added : fresh) {
        const auto higher =
            std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first > added.first; });
        entries.insert(higher, added);
    }
    if (entries.size() > kMostEntries) throw EmbeddedError("IFD0 would have more entries than a directory holds");

    PadToWord(out);
    const std::uint64_t ifd0 = out.size();
    tiff.Put16(out, static_cast<std::uint32_t>(entries.size()));
    for (const auto& entry : entries) out += entry.second;
    out += file.substr(tiff.Ifd0Next(), 4);
    if (out.size() > kLargestFile) throw EmbeddedError("the file would grow beyond what a TIFF file can address");
    std::string pointer;
    tiff.Put32(pointer, static_cast<std::uint32_t>(ifd0));
    out.replace(4, 4, pointer);
    return out;
}

std::vector<Block> TiffContainer::Blocks(std::string_view file) const { return TiffStructure(file).Blocks(); }

bool TiffContainer::IsDng(std::string_view file) const {
    const TiffStructure tiff(file);
    return std::any_of(tiff.Ifd0().begin(), tiff.Ifd0().end(),
                       [](const Entry& entry) { return entry.tag == kDngVersion; });
}
