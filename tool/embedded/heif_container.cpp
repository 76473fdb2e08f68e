#include "heif_container.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "bytes.h"
#include "heif_structure.h"
#include "md5.h"

namespace {

const std::string_view kXmpContentType = "application/rdf+xml";

std::string Name(std::uint64_t number) { return std::to_string(number); }

void Append(std::string& out, std::uint64_t value, unsigned size, const std::string& what) {
    if (!AppendBig(out, value, size))
        throw NotWritten(what + " would no longer fit its field");
}

// A number written over the one of the same size at at.
void Put(std::string& out, std::uint64_t at, std::uint64_t value, unsigned size, const std::string& what) {
    std::string bytes;
    Append(bytes, value, size, what);
    out.replace(static_cast<std::size_t>(at), size, bytes);
}

// A box of the type with the content, in the header form of the old box
// where there is one.
std::string MakeBox(std::string_view type, std::string_view content, const BoxHeader* old = nullptr) {
    std::optional<std::string> out = BoxHeaderBytes(type, content.size(), old);
    if (!out) throw NotWritten("a box's size would no longer fit its field");
    *out += content;
    return std::move(*out);
}

std::string_view BoxBytes(std::string_view file, const BoxHeader& box) {
    return file.substr(static_cast<std::size_t>(box.start), static_cast<std::size_t>(box.size));
}

// An infe's content before its content encoding, and after it.
std::string_view InfeBefore(std::string_view file, const HeifItem& item) {
    return file.substr(static_cast<std::size_t>(item.box.ContentStart()),
                       static_cast<std::size_t>(item.encodingAt - item.box.ContentStart()));
}

std::string_view InfeAfter(std::string_view file, const HeifItem& item) {
    return file.substr(static_cast<std::size_t>(item.encodingEnd), static_cast<std::size_t>(item.box.End() - item.encodingEnd));
}

// Where an item's data lies, as iloc stores it.
struct Stored {
    std::uint64_t base = 0;
    std::vector<std::uint64_t> offsets;
};

// The XMP packet's one extent in the file, and the mdat box that holds it
// (its index in top): the place a new packet takes. A packet elsewhere
// throws: a write cannot take its place.
struct OldPacket {
    std::uint64_t start = 0, length = 0;
    std::size_t host = 0;
};

OldPacket OldPacketOf(const HeifStructure& heif) {
    const HeifLocation& location = heif.locations.entries[*heif.xmpLocation];
    if (location.method == 1) throw NotWritten("its XMP packet lies in idat, which is not rewritten");
    if (location.extents.size() != 1) throw NotWritten("its XMP packet lies in several extents");
    const std::uint64_t start = location.Start(location.extents[0]), length = location.extents[0].length;
    const std::optional<std::size_t> host = heif.TopBoxHolding(start, start + length);
    if (!host || heif.top[*host].type != "mdat") throw EmbeddedError("its XMP packet lies outside the mdat boxes");
    return {start, length, *host};
}

// Whether other data than the XMP packet lies in [start, end).
bool Overlapped(const HeifStructure& heif, std::uint64_t start, std::uint64_t end) {
    for (const auto& [dataStart, dataEnd] : heif.DataRanges(false))
        if (dataStart < end && start < dataEnd) return true;
    return false;
}

// A range of the old file that the new file has in length bytes.
struct Edit {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint64_t length = 0;
    bool packet = false;  // else meta's
    std::int64_t Delta() const {
        return static_cast<std::int64_t>(length) - static_cast<std::int64_t>(end - start);
    }
};

// An old position in the new file: after every edit that ends at it or before.
std::uint64_t Moved(const std::vector<Edit>& edits, std::uint64_t at) {
    std::int64_t delta = 0;
    for (const Edit& edit : edits)
        if (edit.end <= at) delta += edit.Delta();
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(at) + delta);
}

class Rewrite {
public:
    Rewrite(std::string_view file, const HeifStructure& heif, const std::optional<std::string>& packet)
        : _file(file), _heif(heif), _packet(packet.value_or("")), _remove(!packet) {}

    std::string Run();

private:
    void Place();
    bool HoldsData(std::size_t box) const;
    std::vector<Stored> OldPlaces() const;
    std::vector<Stored> NewPlaces() const;
    Stored Follow(const HeifLocation& location, const std::vector<std::uint64_t>& moved, unsigned baseSize,
                  unsigned offsetSize) const;
    std::string Meta(const std::vector<Stored>& stored) const;
    std::string Locations(const std::vector<Stored>& stored) const;
    std::string ItemList() const;
    std::optional<std::string> References() const;
    std::string XmpInfe() const;

    std::string_view _file;
    const HeifStructure& _heif;
    std::string _packet;
    bool _remove;
    std::optional<std::uint32_t> _newId;  // a new XMP item's
    std::uint64_t _at = 0;                // where the packet goes in the old file
    std::uint64_t _replaced = 0;          // the old packet's bytes there
    std::size_t _host = 0;                // the mdat box that holds it
    std::vector<Edit> _edits;             // meta (and a free box after it), the packet; in file order
    std::uint64_t _newAt = 0;             // where the packet is in the new file
    Stored _newPlace{0, {0}};             // of a new XMP item
};

// Where the packet goes: the old one's place, or the end of the last mdat box.
void Rewrite::Place() {
    if (_heif.xmp) {
        const OldPacket old = OldPacketOf(_heif);
        _at = old.start;
        _replaced = old.length;
        _host = old.host;
        return;
    }
    const auto last = std::find_if(_heif.top.rbegin(), _heif.top.rend(),
                                   [](const BoxHeader& box) { return box.type == "mdat"; });
    if (last == _heif.top.rend()) throw NotWritten("has no mdat box for the XMP packet");
    _host = static_cast<std::size_t>(_heif.top.rend() - last - 1);
    _at = _heif.top[_host].End();
    if (_heif.largestId == 0xFFFFFFFF) throw NotWritten("has no item ID left for its XMP packet");
    _newId = _heif.largestId + 1;
}

// Whether item or track data lies in a top-level box.
bool Rewrite::HoldsData(std::size_t box) const {
    for (const auto& [start, end] : _heif.DataRanges(true))
        if (_heif.TopBoxHolding(start, end) == box) return true;
    return false;
}

std::string Rewrite::Run() {
    Place();
    // A track's item of the same packet goes with it as it is: not taken
    // out, nor written plain where its own infe says deflate.
    for (const HeifLocations& movie : _heif.movieLocations)
        for (const HeifLocation& location : movie.entries) {
            if (!_heif.HoldsXmp(location)) continue;
            if (_remove) throw NotWritten("its movie box holds its XMP packet too, which is not taken out");
            if (!_heif.items[*_heif.xmp].encoding.empty())
                throw NotWritten("its movie box holds its deflated XMP packet too, which would be written plain");
        }
    if (_replaced != 0 && Overlapped(_heif, _at, _at + _replaced)) throw EmbeddedError("other data overlaps its XMP packet");

    // The meta box's size does not hang on the positions it holds: measured
    // with the old ones, made with the new.
    const BoxHeader& meta = _heif.top[_heif.meta];
    const std::uint64_t metaSize = Meta(OldPlaces()).size();
    const std::int64_t growth = static_cast<std::int64_t>(metaSize) - static_cast<std::int64_t>(meta.size);
    Edit metaEdit{meta.start, meta.End(), metaSize};
    // A free box after meta gives it room, or takes what it gives back,
    // unless data lies in it: the free box gives up its first bytes or
    // gains zeros there.
    std::string free;
    if (growth != 0 && _heif.meta + 1 < _heif.top.size()) {
        const BoxHeader& box = _heif.top[_heif.meta + 1];
        const std::int64_t size = static_cast<std::int64_t>(box.size) - growth;
        if ((box.type == "free" || box.type == "skip") && !box.toEnd &&
            size >= static_cast<std::int64_t>(box.headerSize) && (box.largeSize || size <= 0xFFFFFFFF) &&
            !HoldsData(_heif.meta + 1)) {
            const std::string_view content = _file.substr(static_cast<std::size_t>(box.ContentStart()),
                                                          static_cast<std::size_t>(box.size - box.headerSize));
            free = MakeBox(box.type, growth > 0 ? std::string(content.substr(static_cast<std::size_t>(growth)))
                                                : std::string(static_cast<std::size_t>(-growth), '\0') + std::string(content),
                           &box);
            metaEdit.end = box.End();
            metaEdit.length += free.size();
        }
    }
    const Edit packetEdit{_at, _at + _replaced, _packet.size(), true};
    // A packet at the end of an mdat box right before meta goes before it.
    _edits = packetEdit.end <= metaEdit.start ? std::vector<Edit>{packetEdit, metaEdit}
                                              : std::vector<Edit>{metaEdit, packetEdit};
    _newAt = _at + (metaEdit.end <= _at ? metaEdit.Delta() : 0);
    if (_newId) {
        if (_heif.locations.offsetSize == 0 && _heif.locations.baseSize == 0) throw NotWritten("its item locations hold no positions");
        // Where the file keeps its items' positions: libheif's files in base_offset.
        const bool byBase = _heif.locations.baseSize != 0 &&
                            (_heif.locations.offsetSize == 0 ||
                             std::any_of(_heif.locations.entries.begin(), _heif.locations.entries.end(),
                                         [](const HeifLocation& l) { return l.method == 0 && l.base != 0; }));
        _newPlace = byBase ? Stored{_newAt, {0}} : Stored{0, {_newAt}};
    }
    const std::string newMeta = Meta(NewPlaces());
    if (newMeta.size() != metaSize) throw EmbeddedError("its meta box changed size between its measure and its making");

    std::string out;
    out.reserve(static_cast<std::size_t>(static_cast<std::int64_t>(_file.size()) + metaEdit.Delta() + packetEdit.Delta()));
    std::uint64_t cursor = 0;
    for (const Edit& edit : _edits) {
        out.append(_file.substr(static_cast<std::size_t>(cursor), static_cast<std::size_t>(edit.start - cursor)));
        out += edit.packet ? _packet : newMeta + free;
        cursor = edit.end;
    }
    out.append(_file.substr(static_cast<std::size_t>(cursor)));

    const BoxHeader& host = _heif.top[_host];
    if (!host.toEnd) {
        const std::uint64_t size = host.size + _packet.size() - _replaced;
        const std::uint64_t at = Moved(_edits, host.start);
        Put(out, host.largeSize ? at + 8 : at, size, host.largeSize ? 8 : 4, "the size of its mdat box");
    }
    for (const HeifChunkTable& table : _heif.chunkTables)
        for (std::size_t k = 0; k < table.offsets.size(); ++k) {
            Put(out, Moved(_edits, table.entries + k * table.width), Moved(_edits, table.offsets[k]), table.width,
                "a track's chunk offset");
        }
    for (const HeifLocations& movie : _heif.movieLocations)
        for (const HeifLocation& location : movie.entries) {
            if (location.method != 0) continue;
            // A track's item of the same packet goes with it.
            const bool xmp = _heif.HoldsXmp(location);
            std::vector<std::uint64_t> moved;
            for (const HeifExtent& extent : location.extents)
                moved.push_back(xmp ? _newAt : Moved(_edits, location.Start(extent)));
            const Stored place = Follow(location, moved, movie.baseSize, movie.offsetSize);
            const std::string what = "the position of item " + Name(location.item) + " of the movie box";
            Put(out, Moved(_edits, location.baseAt), place.base, movie.baseSize, what);
            for (std::size_t k = 0; k < place.offsets.size(); ++k)
                Put(out, Moved(_edits, location.offsetsAt[k]), place.offsets[k], movie.offsetSize, what);
            if (xmp) Put(out, Moved(_edits, location.lengthsAt[0]), _packet.size(), movie.lengthSize, what);
        }
    return out;
}

std::vector<Stored> Rewrite::OldPlaces() const {
    std::vector<Stored> stored;
    for (const HeifLocation& location : _heif.locations.entries) {
        Stored place{location.base, {}};
        for (const HeifExtent& extent : location.extents) place.offsets.push_back(extent.offset);
        stored.push_back(std::move(place));
    }
    return stored;
}

std::vector<Stored> Rewrite::NewPlaces() const {
    std::vector<Stored> stored;
    for (std::size_t i = 0; i < _heif.locations.entries.size(); ++i) {
        const HeifLocation& location = _heif.locations.entries[i];
        std::vector<std::uint64_t> moved;
        for (const HeifExtent& extent : location.extents)
            moved.push_back(location.method == 1 ? location.Start(extent)
                            : _heif.xmpLocation == i ? _newAt
                                                     : Moved(_edits, location.Start(extent)));
        stored.push_back(Follow(location, moved, _heif.locations.baseSize, _heif.locations.offsetSize));
    }
    return stored;
}

// The fields that place an item's extents where they moved. Its base_offset
// moves where all of them move alike and it points where they move with it
// (libheif's absolute positions, the start of their mdat box), or where it
// alone holds positions; else its extent offsets move.
Stored Rewrite::Follow(const HeifLocation& location, const std::vector<std::uint64_t>& moved, unsigned baseSize,
                       unsigned offsetSize) const {
    Stored place{location.base, {}};
    bool same = true, alike = true;
    for (std::size_t k = 0; k < location.extents.size(); ++k) {
        const HeifExtent& extent = location.extents[k];
        place.offsets.push_back(extent.offset);
        same = same && moved[k] == location.Start(extent);
        alike = alike && moved[k] - location.Start(extent) == moved[0] - location.Start(location.extents[0]);
    }
    if (same) return place;
    const std::string cannot = "the position of item " + Name(location.item) + " cannot follow the change";
    const std::uint64_t delta = moved[0] - location.Start(location.extents[0]);
    const bool baseMoves = Moved(_edits, location.base) == location.base + delta;
    if (alike && baseSize != 0 && location.base != 0 && (baseMoves || offsetSize == 0)) {
        if (moved[0] < location.extents[0].offset) throw NotWritten(cannot);
        place.base = moved[0] - location.extents[0].offset;
        return place;
    }
    if (offsetSize == 0) throw NotWritten(cannot);
    for (std::size_t k = 0; k < moved.size(); ++k) {
        if (moved[k] < location.base) throw NotWritten(cannot);
        place.offsets[k] = moved[k] - location.base;
    }
    return place;
}

std::string Rewrite::Locations(const std::vector<Stored>& stored) const {
    const BoxHeader& box = _heif.metaBoxes[*_heif.iloc];
    const unsigned idWidth = _heif.locations.version < 2 ? 2 : 4;
    // Its version, flags and field sizes as they were.
    std::string content(_file.substr(static_cast<std::size_t>(box.ContentStart()), 6));
    const std::size_t count = _heif.locations.entries.size() - (_remove && _heif.xmpLocation ? 1 : 0) + (_newId ? 1 : 0);
    Append(content, count, idWidth, "the number of item locations");
    const auto entry = [&](std::uint32_t id, std::uint16_t method, const Stored& place,
                           const std::vector<HeifExtent>& extents, std::optional<std::uint64_t> length) {
        const std::string what = "the position of item " + Name(id);
        Append(content, id, idWidth, "item ID " + Name(id));
        if (_heif.locations.version != 0) AppendBig(content, method, 2);
        AppendBig(content, 0, 2);
        Append(content, place.base, _heif.locations.baseSize, what);
        AppendBig(content, extents.size(), 2);
        for (std::size_t k = 0; k < extents.size(); ++k) {
            Append(content, extents[k].index, _heif.locations.indexSize, what);
            Append(content, place.offsets[k], _heif.locations.offsetSize, what);
            Append(content, length.value_or(extents[k].length), _heif.locations.lengthSize, "the length of item " + Name(id));
        }
    };
    for (std::size_t i = 0; i < _heif.locations.entries.size(); ++i) {
        const HeifLocation& location = _heif.locations.entries[i];
        const bool xmp = _heif.xmpLocation == i;
        if (xmp && _remove) continue;
        entry(location.item, location.methodField, stored[i], location.extents,
              xmp ? std::optional<std::uint64_t>(_packet.size()) : std::nullopt);
    }
    if (_newId) {
        if (_heif.locations.lengthSize == 0) throw NotWritten("its item locations hold no lengths");
        entry(*_newId, 0, _newPlace, {HeifExtent{}}, _packet.size());
    }
    return MakeBox("iloc", content, &box);
}

// A new XMP item's infe, of the version the other items have (3 where its ID needs it).
std::string Rewrite::XmpInfe() const {
    unsigned version = 2;
    for (const HeifItem& item : _heif.items) version = std::max(version, item.version);
    if (*_newId > 0xFFFF) version = 3;
    std::string content;
    AppendBig(content, version << 24 | 1, 4);  // hidden, as metadata items are
    AppendBig(content, *_newId, version == 3 ? 4 : 2);
    AppendBig(content, 0, 2);
    content += "mime";
    content += '\0';
    content += kXmpContentType;
    content += '\0';
    return MakeBox("infe", content);
}

std::string Rewrite::ItemList() const {
    const BoxHeader& box = _heif.metaBoxes[*_heif.iinf];
    std::string content(_file.substr(static_cast<std::size_t>(box.ContentStart()), 4));
    const std::size_t count = _heif.items.size() - (_remove && _heif.xmp ? 1 : 0) + (_newId ? 1 : 0);
    if (!AppendBig(content, count, _heif.iinfVersion == 0 ? 2 : 4)) throw NotWritten("its item list is full");
    for (std::size_t i = 0; i < _heif.items.size(); ++i) {
        const HeifItem& item = _heif.items[i];
        if (_heif.xmp == i && _remove) continue;
        if (_heif.xmp != i || item.encoding.empty()) {
            content += BoxBytes(_file, item.box);
        } else {
            // Written plain: the entry without its content encoding, or with
            // an empty one where fields follow it (version 1's extension).
            std::string infe(InfeBefore(_file, item));
            if (const std::string_view after = InfeAfter(_file, item); !after.empty()) infe += '\0' + std::string(after);
            content += MakeBox("infe", infe, &item.box);
        }
    }
    if (_newId) content += XmpInfe();
    return MakeBox("iinf", content, &box);
}

// iref with a new XMP item's reference, or without a removed one's; nothing
// where there was none and none is added, or the removed one was the last.
std::optional<std::string> Rewrite::References() const {
    const unsigned version = _heif.iref ? _heif.irefVersion : _newId && *_newId > 0xFFFF ? 1 : 0;
    const unsigned width = version == 0 ? 2 : 4;
    std::string content;
    if (_heif.iref)
        content = _file.substr(static_cast<std::size_t>(_heif.metaBoxes[*_heif.iref].ContentStart()), 4);
    else
        AppendBig(content, version << 24, 4);
    bool kept = false, dropped = false;
    for (const HeifReference& reference : _heif.references) {
        if (_remove && reference.from == _heif.items[*_heif.xmp].id && reference.type == "cdsc") {
            dropped = true;
            continue;
        }
        content += BoxBytes(_file, reference.box);
        kept = true;
    }
    if (_newId) {
        // The primary image alone: libheif 1.15 refuses a file whose metadata
        // describes an item that it does not know as an image, a tone map (tmap) too.
        std::string reference;
        Append(reference, *_newId, width, "item ID " + Name(*_newId) + " in the item references");
        AppendBig(reference, 1, 2);
        AppendBig(reference, _heif.primary, width);
        content += MakeBox("cdsc", reference);
        kept = true;
    }
    if (!kept && (dropped || !_heif.iref)) return std::nullopt;
    return MakeBox("iref", content, _heif.iref ? &_heif.metaBoxes[*_heif.iref] : nullptr);
}

std::string Rewrite::Meta(const std::vector<Stored>& stored) const {
    const BoxHeader& meta = _heif.top[_heif.meta];
    std::string content(_file.substr(static_cast<std::size_t>(meta.ContentStart()), 4));
    const std::optional<std::string> references = References();
    for (std::size_t i = 0; i < _heif.metaBoxes.size(); ++i) {
        if (i == _heif.iloc) {
            content += Locations(stored);
        } else if (i == _heif.iinf) {
            content += ItemList();
            // A new iref goes after the item list.
            if (!_heif.iref && references) content += *references;
        } else if (i == _heif.iref) {
            if (references) content += *references;
        } else {
            content += BoxBytes(_file, _heif.metaBoxes[i]);
        }
    }
    return MakeBox("meta", content, &meta);
}

// The old packet's place, where a plain packet of its length takes it and
// nothing else moves: none where it is deflated, overlapped, or where a
// write could not take it at all (which the write then says).
std::optional<OldPacket> Room(const HeifStructure& heif) {
    if (!heif.xmp || heif.items[*heif.xmp].encoding != "") return std::nullopt;
    try {
        const OldPacket old = OldPacketOf(heif);
        if (!Overlapped(heif, old.start, old.start + old.length)) return old;
    } catch (const EmbeddedError&) {
    }
    return std::nullopt;
}

}  // namespace

KeywordBlocks HeifContainer::Read(std::string_view file) const {
    const HeifStructure heif(file);
    KeywordBlocks blocks;
    if (heif.xmp) blocks.xmp = HeifXmpPacket(file, heif);
    return blocks;
}

std::optional<XmpPlace> HeifContainer::PacketPlace(std::string_view file) const {
    const std::optional<OldPacket> room = Room(HeifStructure(file));
    if (!room) return std::nullopt;
    return XmpPlace{static_cast<std::size_t>(room->length)};
}

std::string HeifContainer::Write(std::string_view file, const KeywordBlocks& blocks) const {
    if (blocks.photoshop || blocks.iptc || blocks.extendedXmp) throw EmbeddedError("HEIF holds XMP alone");
    if (blocks.xmp && blocks.xmp->empty()) throw EmbeddedError("an XMP packet of no bytes is not an item");
    const HeifStructure heif(file);
    if (!heif.xmp && !blocks.xmp) return std::string(file);
    if (const std::optional<OldPacket> room = Room(heif); blocks.xmp && room && room->length == blocks.xmp->size()) {
        std::string out(file);
        out.replace(static_cast<std::size_t>(room->start), blocks.xmp->size(), *blocks.xmp);
        return out;
    }
    return Rewrite(file, heif, blocks.xmp).Run();
}

std::vector<Block> HeifContainer::PacketBlocks(std::string_view file) const {
    const HeifStructure heif(file);
    if (!heif.xmp) return {};
    const HeifItem& item = heif.items[*heif.xmp];
    std::vector<Block> blocks = {{"infe of the XMP item before its content encoding", InfeBefore(file, item)},
                                 {"infe of the XMP item after its content encoding", InfeAfter(file, item)}};
    for (const HeifReference& reference : heif.references)
        if (reference.from == item.id && reference.type == "cdsc")
            blocks.push_back({"reference cdsc from the XMP item", BoxBytes(file, reference.box)});
    return blocks;
}

std::vector<Block> HeifContainer::Blocks(std::string_view file) const {
    const HeifStructure heif(file);
    std::vector<Block> blocks;
    const std::optional<std::size_t> xmpLocation = heif.xmpLocation;
    const std::uint32_t xmpId = heif.xmp ? heif.items[*heif.xmp].id : 0;

    // What each mdat box holds of item and track data, the XMP packet's too.
    std::vector<std::vector<std::pair<std::uint64_t, std::uint64_t>>> held(heif.top.size());
    for (const auto& [start, end] : heif.DataRanges(true))
        if (const auto box = heif.TopBoxHolding(start, end); box && end != start) held[*box].emplace_back(start, end);
    // The positions that follow the data, by the top-level box that holds them.
    std::vector<std::vector<std::pair<std::uint64_t, std::uint64_t>>> positions(heif.top.size());
    for (const auto& [start, end] : heif.MoviePositions())
        if (const auto box = heif.TopBoxHolding(start, end)) positions[*box].emplace_back(start, end);

    for (std::size_t i = 0; i < heif.top.size(); ++i) {
        const BoxHeader& box = heif.top[i];
        const std::string name = "box " + Name(i) + " " + box.type;
        if (i == heif.meta) {
            blocks.push_back({name + (box.largeSize ? ", 64-bit size" : box.toEnd ? ", to the end" : "") +
                                  ", version and flags",
                              file.substr(static_cast<std::size_t>(box.ContentStart()), 4)});
            for (std::size_t k = 0; k < heif.metaBoxes.size(); ++k) {
                const BoxHeader& child = heif.metaBoxes[k];
                const std::string childName = "meta box " + child.type;
                if (k == heif.iloc) {
                    blocks.push_back({childName + ": version " + Name(heif.locations.version) + ", field sizes " +
                                          Name(heif.locations.offsetSize) + " " + Name(heif.locations.lengthSize) + " " +
                                          Name(heif.locations.baseSize) + " " + Name(heif.locations.indexSize),
                                      file.substr(static_cast<std::size_t>(child.ContentStart() + 1), 3)});
                } else if (k == heif.iinf) {
                    blocks.push_back({childName + ": version " + Name(heif.iinfVersion),
                                      file.substr(static_cast<std::size_t>(child.ContentStart() + 1), 3)});
                    for (const HeifItem& item : heif.items)
                        if (!heif.xmp || item.id != xmpId) blocks.push_back({"infe of item " + Name(item.id), BoxBytes(file, item.box)});
                } else if (k == heif.iref) {
                    bool others = false;
                    for (const HeifReference& reference : heif.references) {
                        if (heif.xmp && reference.from == xmpId && reference.type == "cdsc") continue;
                        if (!others)
                            blocks.push_back({childName + ": version " + Name(heif.irefVersion),
                                              file.substr(static_cast<std::size_t>(child.ContentStart() + 1), 3)});
                        others = true;
                        blocks.push_back({"reference " + reference.type + " from item " + Name(reference.from),
                                          BoxBytes(file, reference.box)});
                    }
                } else {
                    blocks.push_back({childName, BoxBytes(file, child)});
                }
            }
            continue;
        }
        std::string header = name + (box.largeSize ? ", 64-bit size" : box.toEnd ? ", to the end" : "");
        blocks.push_back({header, file.substr(static_cast<std::size_t>(box.start + 4), 4)});
        if (!box.userType.empty())
            blocks.push_back({name + " user type", file.substr(static_cast<std::size_t>(box.ContentStart() - 16), 16)});
        const std::uint64_t contentSize = box.size - box.headerSize;
        if (i == heif.meta + 1 && (box.type == "free" || box.type == "skip")) continue;  // meta's room to grow
        if (box.type == "mdat") {
            // The bytes between the data, in their order, as one digest.
            std::vector<std::pair<std::uint64_t, std::uint64_t>>& ranges = held[i];
            std::sort(ranges.begin(), ranges.end());
            std::string between;
            std::uint64_t at = box.ContentStart();
            for (const auto& [start, end] : ranges) {
                if (start > at) between += file.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(start - at));
                at = std::max(at, end);
            }
            between += file.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(box.End() - at));
            blocks.push_back({name + ": " + Name(between.size()) + " bytes that no item holds, MD5 " + Md5Hex(between), {}});
            continue;
        }
        std::uint64_t at = box.ContentStart();
        std::size_t piece = 0;
        std::sort(positions[i].begin(), positions[i].end());
        for (const auto& [start, end] : positions[i]) {
            blocks.push_back({name + " part " + Name(piece++), file.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(start - at))});
            at = end;
        }
        blocks.push_back({name + " part " + Name(piece), file.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(box.ContentStart() + contentSize - at))});
    }
    if (heif.trailer < file.size()) blocks.push_back({"data after the last box", file.substr(static_cast<std::size_t>(heif.trailer))});

    for (std::size_t i = 0; i < heif.locations.entries.size(); ++i) {
        if (i == xmpLocation) continue;
        const HeifLocation& location = heif.locations.entries[i];
        const std::string name = "item " + Name(location.item);
        std::string indexes;
        for (const HeifExtent& extent : location.extents) indexes += " " + Name(extent.index);
        blocks.push_back({name + ": construction method " + Name(location.methodField) + ", " +
                              Name(location.extents.size()) + " extents, indexes" + indexes, {}});
        for (std::size_t k = 0; k < location.extents.size(); ++k)
            blocks.push_back({name + " extent " + Name(k), heif.Bytes(file, location, location.extents[k])});
    }
    for (std::size_t m = 0; m < heif.movieLocations.size(); ++m)
        for (const HeifLocation& location : heif.movieLocations[m].entries) {
            if (location.method != 0 || heif.HoldsXmp(location)) continue;
            for (std::size_t k = 0; k < location.extents.size(); ++k)
                blocks.push_back({"movie box item locations " + Name(m) + ": item " + Name(location.item) + " extent " + Name(k),
                                  heif.Bytes(file, location, location.extents[k])});
        }
    for (std::size_t t = 0; t < heif.chunkTables.size(); ++t) {
        const HeifChunkTable& table = heif.chunkTables[t];
        for (std::size_t k = 0; k < table.offsets.size(); ++k)
            blocks.push_back({"track chunk table " + Name(t) + " chunk " + Name(k),
                              table.lengths[k] == 0 ? std::string_view()
                                                    : file.substr(static_cast<std::size_t>(table.offsets[k]),
                                                                  static_cast<std::size_t>(table.lengths[k]))});
    }
    return blocks;
}
