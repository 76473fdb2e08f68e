/*
 * Turns a file's bytes into lists of boxes, items, references, locations and chunk tables, with
 * the file positions of the fields that a write has to change. The constructor does all the
 * reading: it walks the top-level boxes, reads the meta box and then the movie boxes, checks that
 * the data they point to lies where it may, and picks the XMP item last, since that needs the
 * items, references and locations. What it cannot accept throws, so the const methods work on
 * lists that have passed these checks. The bytes are handed in again where data is wanted, and
 * must be the same file's.
 */
#include "heif_structure.h"

#include <algorithm>
#include <set>

#include "bytes.h"
#include "container.h"
#include "decompress.h"

namespace {

// Movie boxes nest a few levels (moov, trak, mdia, minf, stbl); deeper is damage.
constexpr int kDeepest = 8;

// The boxes of a movie box on the way to its sample tables (trak, mdia, minf)
// and to the meta boxes whose iloc points into the file (a track's, as
// avifenc writes them, or one in user data); no other holds either.
const std::string_view kMovieContainers[] = {"trak", "mdia", "minf", "udta"};

EmbeddedError Damaged(const std::string& what) { return EmbeddedError("its " + what + " is damaged"); }

// Big-endian fields of a box's content, read in order; reading past its end
// throws.
class Fields {
public:
    // The range must not end before it starts, since Need and Text subtract the one from the
    // other. The name given in what is used for the error text alone.
    Fields(std::string_view file, std::uint64_t from, std::uint64_t to, std::string what)
        : _file(file), _at(from), _end(to), _what(std::move(what)) {}

    // A size of 0 passes Need and moves nothing, which ReadLocations relies on for iloc fields
    // that are left out.
    std::uint64_t Number(unsigned size) {
        Need(size);
        const std::uint64_t value = BigNumber(_file, static_cast<std::size_t>(_at), size);
        _at += size;
        return value;
    }

    // A string up to its NUL; one that runs to the end without it is taken too.
    std::string Text() {
        // The search is cut at the end of the box, so a missing NUL cannot pull in bytes of the
        // next one.
        const std::string_view rest = _file.substr(_at, _end - _at);
        const std::size_t nul = rest.find('\0');
        const std::string text(rest.substr(0, nul));
        // The NUL is stepped over but not returned: with content "ab", NUL, "c" from 10 to 14, the
        // text is "ab" and reading goes on at 13.
        _at = nul == std::string_view::npos ? _end : _at + nul + 1;
        return text;
    }

    void Skip(std::uint64_t size) {
        Need(size);
        _at += size;
    }

    std::string Type() {
        Need(4);
        const std::string type(_file.substr(_at, 4));
        _at += 4;
        return type;
    }

    std::uint64_t At() const { return _at; }
    bool Done() const { return _at == _end; }
    // For content that must be used up to its last byte; a box that may carry more after the known
    // fields does not call it.
    void End() const {
        if (!Done()) throw Damaged(_what);
    }

private:
    // Compares with the room left instead of adding size to the position, so a large size cannot
    // wrap around.
    void Need(std::uint64_t size) const {
        if (_end - _at < size) throw Damaged(_what);
    }

    std::string_view _file;
    std::uint64_t _at, _end;
    std::string _what;
};

// A box's children; one of size 0, to the end of its parent, is damage here:
// another box written after it would fall inside it. movieList: of a box in
// the movie box, whose list may end as QuickTime's do (ChildBoxes).
std::vector<BoxHeader> Children(std::string_view file, std::uint64_t from, std::uint64_t to, const std::string& what,
                                bool movieList = false) {
    // ChildBoxes gives no list where the range does not divide into boxes, which is taken as
    // damage here, while ReadMovie uses the same answer to try another layout.
    std::optional<std::vector<BoxHeader>> children = ChildBoxes(file, from, to, movieList);
    if (!children) throw Damaged(what);
    for (const BoxHeader& child : *children)
        if (child.toEnd) throw Damaged(what);
    return std::move(*children);
}

// A full box's version, after checking that it is one of those known.
unsigned Version(Fields& fields, unsigned most, const std::string& what) {
    // Takes the version byte and the three bytes of flags, so fields stands at the first field of
    // the box afterwards. A caller that needs the flags reads them from the file itself, as
    // ReadMeta does for ipma.
    const unsigned version = static_cast<unsigned>(fields.Number(1));
    fields.Number(3);
    if (version > most) throw EmbeddedError("its " + what + " is of version " + std::to_string(version) + ", not known");
    return version;
}

// A result counts only if the whole input was used: a stream with bytes left over after it is
// refused, in either format.
std::string Inflate(std::string_view data) {
    // "deflate" is zlib's format, as in HTTP; a raw deflate stream is taken too.
    for (const Compression compression : {Compression::Zlib, Compression::RawDeflate})
        if (std::optional<Decompressed> packet = Decompress(data, compression); packet && packet->used == data.size())
            return std::move(packet->bytes);
    throw EmbeddedError("its deflated XMP packet is damaged");
}

}  // namespace

HeifStructure::HeifStructure(std::string_view file) {
    const auto* data = reinterpret_cast<const unsigned char*>(file.data());
    std::uint64_t at = 0;
    while (at < file.size()) {
        const std::uint64_t room = file.size() - at;
        // The parser is shown no more bytes than a header can have, and is told the room left in
        // the file separately.
        const auto box = ParseBoxHeader(data + at, static_cast<std::size_t>(std::min<std::uint64_t>(room, kLargestBoxHeader)),
                                        at, room);
        // What follows is no box, or another file (a second ftyp), as motion
        // photos append their video: a trailer.
        if (!box || (box->type == "ftyp" && !top.empty())) break;
        top.push_back(*box);
        at = box->End();
    }
    // Equals the file's size where the boxes fill it, so an empty trailer needs no case of its
    // own.
    trailer = at;
    if (top.empty() || top[0].type != "ftyp") throw EmbeddedError("is not a HEIF file");
    std::optional<std::size_t> found;
    // Goes through all top-level boxes before any content is read, so fragments are refused
    // wherever they stand and a second meta box is noticed.
    for (std::size_t i = 0; i < top.size(); ++i) {
        const std::string& type = top[i].type;
        if (type == "moof" || type == "mfra" || type == "sidx" || type == "ssix")
            throw NotWritten("holds movie fragments, whose offsets are not followed");
        if (type != "meta") continue;
        if (found) throw EmbeddedError("has two meta boxes");
        found = i;
    }
    if (!found) throw EmbeddedError("has no meta box, so no image items");
    meta = *found;
    ReadMeta(file);
    for (const BoxHeader& box : top)
        if (box.type == "moov") ReadMovie(file, box.ContentStart(), box.End(), 0);
    // Locations are checked only after the top-level list is complete, since TopBoxHolding
    // searches it. The flag tells whose idat construction method 1 refers to.
    CheckLocations(locations.entries, false);
    for (const HeifLocations& movie : movieLocations) CheckLocations(movie.entries, true);
    for (const HeifChunkTable& table : chunkTables)
        for (std::size_t k = 0; k < table.offsets.size(); ++k) {
            const std::uint64_t start = table.offsets[k];
            // Offsets can be 64 bits wide, so the end of a chunk may wrap around; that is caught
            // before the end is used. A chunk of length 0 may then point anywhere, as it holds no
            // data.
            if (start + table.lengths[k] < start) throw Damaged("movie box");
            const auto box = TopBoxHolding(start, start + table.lengths[k]);
            if (table.lengths[k] != 0 && (!box || *box == meta))
                throw EmbeddedError("a track's data lies outside the file's boxes");
        }
    // Must come before MoviePositions, which asks HoldsXmp and so needs the packet's location.
    FindXmp();
    // The positions in a movie box follow a write; data over them would change with them.
    const std::vector<std::pair<std::uint64_t, std::uint64_t>> positions = MoviePositions();
    // Both ranges exclude their end. Data from 100 to 200 meets a position from 196 to 200, but
    // not one from 200 to 204, because 200 is not below 200. The packet's own data is included
    // here.
    for (const auto& [start, end] : DataRanges(true))
        for (const auto& [at, after] : positions)
            if (at < end && start < after) throw EmbeddedError("has data over the positions of its movie box");
}

// Reads in an order that matters: the primary image's ID comes before the item list, which is
// checked for it, and largestId grows through every step, to be the base for a new item's ID.
void HeifStructure::ReadMeta(std::string_view file) {
    const BoxHeader& box = top[meta];
    Fields header(file, box.ContentStart(), box.End(), "meta box");
    Version(header, 0, "meta box");
    metaBoxes = Children(file, header.At(), box.End(), "meta box");
    std::optional<std::size_t> handler, primaryItem;
    // Keeps the index of a box that may appear once. The indexes point into metaBoxes, so they
    // hold only while that list keeps its order.
    const auto once = [&](std::optional<std::size_t>& index, std::size_t i) {
        if (index) throw EmbeddedError("its meta box holds two " + metaBoxes[i].type + " boxes");
        index = i;
    };
    for (std::size_t i = 0; i < metaBoxes.size(); ++i) {
        const std::string& type = metaBoxes[i].type;
        if (type == "hdlr") once(handler, i);
        if (type == "pitm") once(primaryItem, i);
        if (type == "iloc") once(iloc, i);
        if (type == "iinf") once(iinf, i);
        if (type == "iref") once(iref, i);
        if (type == "idat") once(idat, i);
    }
    if (!handler) throw EmbeddedError("its meta box has no handler");
    Fields hdlr(file, metaBoxes[*handler].ContentStart(), metaBoxes[*handler].End(), "handler");
    Version(hdlr, 0, "handler");
    // Four bytes lie between the flags and the handler type and are passed over.
    hdlr.Number(4);
    if (hdlr.Type() != "pict") throw EmbeddedError("its meta box holds no pictures");
    if (!primaryItem) throw EmbeddedError("names no primary image");
    Fields pitm(file, metaBoxes[*primaryItem].ContentStart(), metaBoxes[*primaryItem].End(), "primary item box");
    // The inner call runs first and moves past version and flags; its result then sets the width
    // of the ID, 2 bytes in version 0 and 4 in version 1.
    primary = static_cast<std::uint32_t>(pitm.Number(Version(pitm, 1, "primary item box") == 0 ? 2 : 4));
    // Only these two are required. A file without iref has no references, and one without idat can
    // have no item of construction method 1.
    if (!iinf || !iloc) throw EmbeddedError("has no item list or no item locations");
    ReadItemInfo(file, metaBoxes[*iinf]);
    if (iref) ReadReferences(file, metaBoxes[*iref]);
    locations = ReadLocations(file, metaBoxes[*iloc]);
    std::set<std::uint32_t> ids;
    for (const HeifLocation& location : locations.entries) {
        // One entry per item is what lets FindXmp keep a single index for the packet's location.
        // An entry for an item that the item list lacks is let through, but its ID still counts
        // for largestId.
        if (!ids.insert(location.item).second) throw EmbeddedError("locates item " + std::to_string(location.item) + " twice");
        largestId = std::max(largestId, location.item);
    }
    if (idat) {
        // Extents of construction method 1 count from here; CheckLocations holds them to this
        // range and Bytes adds the start.
        _idatStart = metaBoxes[*idat].ContentStart();
        _idatEnd = metaBoxes[*idat].End();
    }
    // A new item's ID must be none that the file names anywhere: entity
    // groups take theirs from the items' IDs, and a reference or property
    // may name an item that is not there.
    for (const HeifReference& reference : references) {
        largestId = std::max(largestId, reference.from);
        for (const std::uint32_t to : reference.to) largestId = std::max(largestId, to);
    }
    for (const BoxHeader& child : metaBoxes) {
        if (child.type == "grpl") {
            for (const BoxHeader& group : Children(file, child.ContentStart(), child.End(), "group list")) {
                Fields fields(file, group.ContentStart(), group.End(), "group list");
                // A group's content is version and flags, its own ID, the number of entities and
                // their IDs. The group's ID counts too, as it shares the number space of the
                // items.
                fields.Number(4);
                largestId = std::max(largestId, static_cast<std::uint32_t>(fields.Number(4)));
                for (std::uint64_t entities = fields.Number(4); entities > 0; --entities)
                    largestId = std::max(largestId, static_cast<std::uint32_t>(fields.Number(4)));
            }
        }
        if (child.type != "iprp") continue;
        for (const BoxHeader& box : Children(file, child.ContentStart(), child.End(), "item properties")) {
            if (box.type != "ipma") continue;
            Fields ipma(file, box.ContentStart(), box.End(), "item properties");
            const unsigned version = Version(ipma, 1, "item properties");
            // The lowest bit of the flags makes each property association 2 bytes wide instead of
            // 1. Version has already taken these four bytes, so the last of them is known to be
            // inside the box.
            const bool wide = (file[static_cast<std::size_t>(box.ContentStart() + 3)] & 1) != 0;
            for (std::uint64_t entries = ipma.Number(4); entries > 0; --entries) {
                largestId = std::max(largestId, static_cast<std::uint32_t>(ipma.Number(version == 0 ? 2 : 4)));
                // The count of associations is read first, then that many are passed over: a count
                // of 3 skips 6 bytes where they are wide, else 3.
                ipma.Skip(ipma.Number(1) * (wide ? 2 : 1));
            }
        }
    }
}

void HeifStructure::ReadItemInfo(std::string_view file, const BoxHeader& box) {
    Fields fields(file, box.ContentStart(), box.End(), "item list");
    iinfVersion = Version(fields, 1, "item list");
    const std::uint64_t count = fields.Number(iinfVersion == 0 ? 2 : 4);
    const std::vector<BoxHeader> entries = Children(file, fields.At(), box.End(), "item list");
    // The stated count must agree with the boxes found, so that a writer can derive one from the
    // other.
    if (entries.size() != count) throw Damaged("item list");
    std::set<std::uint32_t> ids;
    for (const BoxHeader& entry : entries) {
        if (entry.type != "infe") throw Damaged("item list");
        Fields infe(file, entry.ContentStart(), entry.End(), "item list");
        HeifItem item;
        item.box = entry;
        item.version = Version(infe, 3, "item list");
        // Only version 3 has 4-byte IDs; the width here depends on the entry's own version, not on
        // that of the list.
        item.id = static_cast<std::uint32_t>(infe.Number(item.version == 3 ? 4 : 2));
        infe.Number(2);  // item_protection_index
        // Versions 0 and 1 have no type field but go straight on to name and content type, so they
        // are read as mime items.
        item.type = item.version >= 2 ? infe.Type() : "mime";
        infe.Text();  // item_name
        if (item.type == "mime") {
            item.contentType = infe.Text();
            // The encoding is optional. encodingAt and encodingEnd enclose its bytes with the NUL,
            // and are equal where the field is absent, so it can be cut out or left out of a
            // comparison by position.
            item.encodingAt = infe.At();
            if (!infe.Done()) item.encoding = infe.Text();
            item.encodingEnd = infe.At();
        }
        if (!ids.insert(item.id).second) throw EmbeddedError("has item " + std::to_string(item.id) + " twice");
        largestId = std::max(largestId, item.id);
        items.push_back(std::move(item));
    }
    // This also refuses an empty item list.
    if (!ids.count(primary)) throw EmbeddedError("its primary image is not among its items");
}

void HeifStructure::ReadReferences(std::string_view file, const BoxHeader& box) {
    Fields fields(file, box.ContentStart(), box.End(), "item references");
    irefVersion = Version(fields, 1, "item references");
    // Applies to the source and target IDs; the count between them has 2 bytes in either version.
    // Two targets in version 0 thus make 2 + 2 + 4 = 8 bytes, and anything after them is damage.
    const unsigned width = irefVersion == 0 ? 2 : 4;
    for (const BoxHeader& child : Children(file, fields.At(), box.End(), "item references")) {
        Fields entry(file, child.ContentStart(), child.End(), "item references");
        HeifReference reference;
        reference.type = child.type;
        reference.box = child;
        reference.from = static_cast<std::uint32_t>(entry.Number(width));
        for (std::uint64_t count = entry.Number(2); count > 0; --count)
            reference.to.push_back(static_cast<std::uint32_t>(entry.Number(width)));
        entry.End();
        references.push_back(std::move(reference));
    }
}

// Serves the meta box and the movie boxes alike. Beside each value it keeps the position of its
// field, so that a write can change the field in place.
HeifLocations HeifStructure::ReadLocations(std::string_view file, const BoxHeader& box) {
    Fields fields(file, box.ContentStart(), box.End(), "item locations");
    HeifLocations read;
    read.version = Version(fields, 2, "item locations");
    // Four sizes of 4 bits each: 0x4480 gives offsets of 4 bytes, lengths of 4, bases of 8 and no
    // index. In version 0 the last four bits are not a size and are ignored.
    const std::uint64_t sizes = fields.Number(2);
    read.offsetSize = sizes >> 12 & 0xF;
    read.lengthSize = sizes >> 8 & 0xF;
    read.baseSize = sizes >> 4 & 0xF;
    read.indexSize = read.version == 0 ? 0 : sizes & 0xF;
    for (const unsigned size : {read.offsetSize, read.lengthSize, read.baseSize, read.indexSize})
        if (size != 0 && size != 4 && size != 8) throw Damaged("item locations");
    // The number of entries and the item IDs share this width: 2 bytes in versions 0 and 1, 4 in
    // version 2.
    const unsigned idWidth = read.version < 2 ? 2 : 4;
    for (std::uint64_t count = fields.Number(idWidth); count > 0; --count) {
        HeifLocation location;
        location.item = static_cast<std::uint32_t>(fields.Number(idWidth));
        if (read.version != 0) {
            // The whole field is kept beside the method in its low 4 bits, so the other bits are
            // not lost.
            location.methodField = static_cast<std::uint16_t>(fields.Number(2));
            location.method = location.methodField & 0xF;
        }
        if (fields.Number(2) != 0) throw NotWritten("has an item whose data lies in another file");
        // Recorded even when baseSize is 0; the position is then that of the next field, and
        // MoviePositions leaves it out.
        location.baseAt = fields.At();
        location.base = fields.Number(read.baseSize);
        for (std::uint64_t extents = fields.Number(2); extents > 0; --extents) {
            HeifExtent extent;
            extent.index = fields.Number(read.indexSize);
            // offsetsAt, lengthsAt and extents grow together, so one index serves all three.
            location.offsetsAt.push_back(fields.At());
            extent.offset = fields.Number(read.offsetSize);
            location.lengthsAt.push_back(fields.At());
            extent.length = fields.Number(read.lengthSize);
            location.extents.push_back(extent);
        }
        read.entries.push_back(std::move(location));
    }
    fields.End();
    return read;
}

// movie: locations of a movie box's meta box, whose own idat (construction
// method 1) moves with the movie box.
void HeifStructure::CheckLocations(const std::vector<HeifLocation>& entries, bool movie) {
    // An item with no extents passes, as there is nothing to check.
    for (const HeifLocation& location : entries) {
        const std::string item = "item " + std::to_string(location.item);
        if (location.method == 2) throw NotWritten(item + " is built from other items' data, which is not followed");
        if (location.method > 2) throw Damaged("item locations");
        // The range kept in _idatStart and _idatEnd is that of the file's meta box, so it says
        // nothing about a movie box's idat.
        if (location.method == 1 && movie) continue;
        for (const HeifExtent& extent : location.extents) {
            // Length 0 stands for all the rest, which a write would change.
            if (extent.length == 0) throw NotWritten(item + " runs to the end of its file");
            const std::uint64_t start = location.Start(extent);
            // A start below its base, or an end below its start, shows that an unsigned sum has
            // wrapped around.
            if (start < location.base || start + extent.length < start) throw Damaged("item locations");
            if (location.method == 1) {
                // The start is compared first, so that the last subtraction cannot go below zero.
                // In an idat of 100 bytes, a start of 90 with a length of 20 is refused, since
                // only 10 remain.
                if (!idat || start > _idatEnd - _idatStart || extent.length > _idatEnd - _idatStart - start)
                    throw EmbeddedError(item + " lies outside the item data box");
                continue;
            }
            // The extent has to fit into the content of a single box: one that crosses into the
            // next box or touches a header is refused.
            const auto box = TopBoxHolding(start, start + extent.length);
            if (!box) throw EmbeddedError(item + " lies outside the file's boxes");
            if (*box == meta) throw EmbeddedError(item + " lies inside the meta box");
        }
    }
}

// An XMP item that describes the primary image wins. Failing that, one with no cdsc reference at
// all is taken to be the file's. An item that describes only other images is passed over, so a
// file can hold such packets and still count as having none. Ambiguity throws, but several items
// without references do no harm once one describes the primary image.
void HeifStructure::FindXmp() {
    std::vector<std::size_t> ofPrimary, ofFile;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!items[i].Xmp()) continue;
        bool described = false, primaryToo = false;
        for (const HeifReference& reference : references) {
            if (reference.type != "cdsc" || reference.from != items[i].id) continue;
            described = true;
            // One item may have several cdsc references, so an earlier match is kept.
            primaryToo = primaryToo || std::find(reference.to.begin(), reference.to.end(), primary) != reference.to.end();
        }
        if (primaryToo) ofPrimary.push_back(i);
        if (!described) ofFile.push_back(i);
    }
    if (ofPrimary.size() > 1) throw EmbeddedError("holds two XMP packets for its primary image");
    if (ofPrimary.empty() && ofFile.size() > 1) throw EmbeddedError("holds two XMP packets");
    if (!ofPrimary.empty()) xmp = ofPrimary.front();
    else if (!ofFile.empty()) xmp = ofFile.front();
    // Both xmp and xmpLocation stay unset then; HoldsXmp and DataRanges allow for that.
    if (!xmp) return;
    const std::uint32_t id = items[*xmp].id;
    for (std::size_t i = 0; i < locations.entries.size(); ++i)
        if (locations.entries[i].item == id) xmpLocation = i;
    // From here on, a set xmp means a set xmpLocation, which HeifXmpPacket relies on.
    if (!xmpLocation) throw EmbeddedError("its XMP item has no data");
    // HeifXmpPacket can undo deflate and no other encoding, so the rest are refused before anyone
    // asks for the packet.
    if (items[*xmp].encoding != "" && items[*xmp].encoding != "deflate")
        throw NotWritten("its XMP packet is stored with the content encoding " + items[*xmp].encoding +
                         ", which is not read");
}

// Works down the containers and collects iloc boxes and sample tables at whatever level they
// occur. Each step down adds one to depth, meta boxes included, which bounds the recursion on a
// file of nested boxes.
void HeifStructure::ReadMovie(std::string_view file, std::uint64_t from, std::uint64_t to, int depth) {
    if (depth > kDeepest) throw Damaged("movie box");
    for (const BoxHeader& box : Children(file, from, to, "movie box", true)) {
        if (box.type == "iloc") movieLocations.push_back(ReadLocations(file, box));
        if (box.type == "stbl") ReadSampleTables(file, box);
        // A meta box of ISO's, after its version and flags, or of QuickTime's, without.
        if (box.type == "meta")
            for (const std::uint64_t skip : {4, 0})
                if (box.size - box.headerSize >= skip && ChildBoxes(file, box.ContentStart() + skip, box.End(), true)) {
                    // The layout is decided by trial: the first offset from which the content
                    // divides into boxes is used, and the loop ends so that nothing is collected
                    // twice. If neither fits, the meta box is passed over.
                    ReadMovie(file, box.ContentStart() + skip, box.End(), depth + 1);
                    break;
                }
        if (std::find(std::begin(kMovieContainers), std::end(kMovieContainers), box.type) != std::end(kMovieContainers))
            ReadMovie(file, box.ContentStart(), box.End(), depth + 1);
    }
}

// Works out where each chunk lies and how long it is. The file states only the chunk's offset; its
// length follows from the number of samples in it (stsc) and their sizes (stsz).
void HeifStructure::ReadSampleTables(std::string_view file, const BoxHeader& stbl) {
    std::optional<BoxHeader> offsets, chunks, sizes;
    for (const BoxHeader& box : Children(file, stbl.ContentStart(), stbl.End(), "sample tables", true)) {
        if (box.type == "stco" || box.type == "co64") offsets = box;
        if (box.type == "stsc") chunks = box;
        if (box.type == "stsz") sizes = box;
        if (box.type == "stz2" || box.type == "saio")
            throw NotWritten("its track holds " + box.type + ", which is not followed");
    }
    // Without chunk offsets there is no position to follow, so the other tables are not needed.
    if (!offsets) return;
    if (!chunks || !sizes) throw Damaged("sample tables");
    HeifChunkTable table;
    table.width = offsets->type == "stco" ? 4 : 8;
    Fields co(file, offsets->ContentStart(), offsets->End(), "sample tables");
    Version(co, 0, "sample tables");
    const std::uint64_t count = co.Number(4);
    // The position of the first offset in the file. The offsets lie side by side from here, so
    // entry k is at entries + k * width.
    table.entries = co.At();
    // The count is checked against the room before the loop, so a false one fails without filling
    // the list: 40 bytes left hold at most 10 offsets of 4 bytes.
    if ((offsets->End() - co.At()) / table.width < count) throw Damaged("sample tables");
    for (std::uint64_t k = 0; k < count; ++k) table.offsets.push_back(co.Number(table.width));

    // Samples per chunk, by runs of chunks from their first chunk (counting from 1) on.
    Fields stsc(file, chunks->ContentStart(), chunks->End(), "sample tables");
    Version(stsc, 0, "sample tables");
    std::vector<std::pair<std::uint64_t, std::uint64_t>> runs;
    for (std::uint64_t entries = stsc.Number(4); entries > 0; --entries) {
        const std::uint64_t first = stsc.Number(4), samples = stsc.Number(4);
        stsc.Number(4);
        // First chunks must rise strictly, as the loop below only ever moves forward through the
        // runs.
        if (first == 0 || (!runs.empty() && first <= runs.back().first)) throw Damaged("sample tables");
        runs.emplace_back(first, samples);
    }
    Fields stsz(file, sizes->ContentStart(), sizes->End(), "sample tables");
    Version(stsz, 0, "sample tables");
    const std::uint64_t sampleSize = stsz.Number(4), sampleCount = stsz.Number(4);
    // Sizes are listed one by one, 4 bytes each, only where the common size is 0; otherwise no
    // list follows and there is nothing to measure.
    if (sampleSize == 0 && (sizes->End() - stsz.At()) / 4 < sampleCount) throw Damaged("sample tables");
    std::uint64_t sample = 0;
    std::size_t run = 0;
    // With runs (1, 3) and (4, 2) and five chunks, the chunks hold 3, 3, 3, 2 and 2 samples; at a
    // common size of 100 their lengths are 300, 300, 300, 200 and 200.
    for (std::uint64_t chunk = 1; chunk <= count; ++chunk) {
        while (run + 1 < runs.size() && runs[run + 1].first <= chunk) ++run;
        // A chunk before the first run has no samples, and so length 0.
        const std::uint64_t samples = runs.empty() || runs[run].first > chunk ? 0 : runs[run].second;
        // sample never exceeds sampleCount, so the subtraction cannot wrap. It also bounds the
        // inner loop by the number of sizes that the table was found to have room for.
        if (samples > sampleCount - sample) throw Damaged("sample tables");
        std::uint64_t length = 0;
        if (sampleSize != 0) {
            // Both factors are below 2^32, so the product fits in 64 bits.
            length = samples * sampleSize;
        } else {
            for (std::uint64_t s = 0; s < samples; ++s) length += stsz.Number(4);
        }
        sample += samples;
        // One length per offset, in the same order, which every loop over a chunk table depends
        // on.
        table.lengths.push_back(length);
    }
    chunkTables.push_back(std::move(table));
}

// Ranges are given as start and end in the file, neither sorted nor merged; items and chunks may
// share data. With xmp false, the packet is left out both as an item and where a track's item
// names the same bytes.
std::vector<std::pair<std::uint64_t, std::uint64_t>> HeifStructure::DataRanges(bool xmp) const {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
    const auto add = [&](const HeifLocation& location) {
        // Data of construction method 1 lies within an idat box and has no position in the file of
        // its own.
        if (location.method != 0) return;
        for (const HeifExtent& extent : location.extents)
            ranges.emplace_back(location.Start(extent), location.Start(extent) + extent.length);
    };
    // An unset xmpLocation differs from every index, so without a packet all entries are added.
    for (std::size_t i = 0; i < locations.entries.size(); ++i)
        if (xmp || xmpLocation != i) add(locations.entries[i]);
    for (const HeifLocations& movie : movieLocations)
        for (const HeifLocation& location : movie.entries)
            if (xmp || !HoldsXmp(location)) add(location);
    for (const HeifChunkTable& table : chunkTables)
        for (std::size_t k = 0; k < table.offsets.size(); ++k)
            if (table.lengths[k] != 0) ranges.emplace_back(table.offsets[k], table.offsets[k] + table.lengths[k]);
    return ranges;
}

// Lists the fields, not the data they point to. They must agree with what a write changes, since
// the constructor uses them to refuse data that lies over such a field.
std::vector<std::pair<std::uint64_t, std::uint64_t>> HeifStructure::MoviePositions() const {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> positions;
    const auto add = [&](std::uint64_t at, unsigned size) {
        if (size != 0) positions.emplace_back(at, at + size);
    };
    for (const HeifLocations& movie : movieLocations)
        for (const HeifLocation& location : movie.entries) {
            if (location.method != 0) continue;
            add(location.baseAt, movie.baseSize);
            for (const std::uint64_t at : location.offsetsAt) add(at, movie.offsetSize);
            // Only a track's item of the packet has its length rewritten, as the packet's length
            // can change; the others keep theirs. HoldsXmp has made sure of exactly one extent, so
            // index 0 exists.
            if (HoldsXmp(location)) add(location.lengthsAt[0], movie.lengthSize);
        }
    // The offsets are contiguous, so one range covers the whole table.
    for (const HeifChunkTable& table : chunkTables)
        positions.emplace_back(table.entries, table.entries + table.width * table.offsets.size());
    return positions;
}

// Tells whether a movie box's item names exactly the packet's bytes: one extent each, the same
// start and the same length. An item that merely overlaps the packet does not count.
bool HeifStructure::HoldsXmp(const HeifLocation& location) const {
    if (!xmpLocation || location.method != 0 || location.extents.size() != 1) return false;
    const HeifLocation& packet = locations.entries[*xmpLocation];
    return packet.method == 0 && packet.extents.size() == 1 &&
           location.Start(location.extents[0]) == packet.Start(packet.extents[0]) &&
           location.extents[0].length == packet.extents[0].length;
}

std::optional<std::size_t> HeifStructure::TopBoxHolding(std::uint64_t start, std::uint64_t end) const {
    // Finds the last box that starts at or before start; this needs top in file order, as the
    // constructor fills it. With boxes at 0, 24 and 500, a start of 510 leads to the one at 500.
    const auto after = std::upper_bound(top.begin(), top.end(), start,
                                        [](std::uint64_t at, const BoxHeader& box) { return at < box.start; });
    if (after == top.begin()) return std::nullopt;
    const BoxHeader& box = *(after - 1);
    // A start within the header is refused, as data can only lie in the content. The last test
    // catches an end that wrapped around.
    if (start < box.ContentStart() || end > box.End() || end < start) return std::nullopt;
    return static_cast<std::size_t>(after - 1 - top.begin());
}

std::string_view HeifStructure::Bytes(std::string_view file, const HeifLocation& location,
                                      const HeifExtent& extent) const {
    // Adds the meta box's idat for construction method 1, so a movie box's location of that method
    // must not be passed here.
    const std::uint64_t start = location.Start(extent) + (location.method == 1 ? _idatStart : 0);
    return file.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(extent.length));
}

// May be called only where xmp is set. Extents are joined in the order of iloc.
std::string HeifXmpPacket(std::string_view file, const HeifStructure& heif) {
    const HeifLocation& location = heif.locations.entries[*heif.xmpLocation];
    std::string packet;
    for (const HeifExtent& extent : location.extents) {
        // packet never outgrows the limit, so the subtraction cannot wrap. The limit applies to
        // the bytes as stored, before they are inflated.
        if (extent.length > kLargestPacket - packet.size()) throw EmbeddedError("its XMP packet is too large");
        packet += heif.Bytes(file, location, extent);
    }
    if (heif.items[*heif.xmp].encoding == "deflate") return Inflate(packet);
    return packet;
}
