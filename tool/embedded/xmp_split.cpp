/*
 * Joins a file's XMP packets into one property set and serializes such a set back into one or two
 * packets. SplitXmp tries the ordinary form, then the tight one, and only then moves whole
 * top-level properties, grouped by PropertyOf, into an extension whose digest goes into the main
 * packet. JoinXmp drops that digest again, so the joined set carries none that could go stale.
 */
#include "xmp_split.h"

#include <algorithm>
#include <set>

#include <exiv2/exiv2.hpp>

#include "md5.h"
#include "tool/keywords/keyword_merge.h"
#include "tool/keywords/xmp_packet.h"

namespace {

const char kNoteKey[] = "Xmp.xmpNote.HasExtendedXMP";

// The top-level property a datum belongs to: its key up to a structure's
// field or an array's item.
std::string PropertyOf(const std::string& key) {
    // The search starts past the four characters of "Xmp.": Xmp.dc.subject[2] gives
    // Xmp.dc.subject, and a key with neither mark comes back whole.
    const std::size_t end = key.find_first_of("[/", 4);
    return key.substr(0, end);
}

bool Stays(const std::string& property) {
    if (property == kNoteKey) return true;
    for (const KeywordProperty& keyword : kKeywordProperties)
        if (property == keyword.key) return true;
    return false;
}

Exiv2::XmpData Subset(const Exiv2::XmpData& data, const std::set<std::string>& properties, bool inSet) {
    Exiv2::XmpData subset;
    for (const Exiv2::Xmpdatum& datum : data)
        if ((properties.count(PropertyOf(datum.key())) > 0) == inSet) subset.add(datum);
    return subset;
}

std::string WithNote(Exiv2::XmpData main, const std::string& guid, const std::string& about) {
    main[kNoteKey] = guid;
    return SerializeXmp(main, XmpForm::InFileTight, about);
}

}  // namespace

Exiv2::XmpData JoinXmp(const KeywordBlocks& blocks) {
    Exiv2::XmpData data = blocks.xmp ? ParseXmp(*blocks.xmp) : Exiv2::XmpData();
    if (blocks.extendedXmp)
        for (const Exiv2::Xmpdatum& datum : ParseXmp(*blocks.extendedXmp)) data.add(datum);
    const auto note = data.findKey(Exiv2::XmpKey(kNoteKey));
    if (note != data.end()) data.erase(note);
    return data;
}

SplitPackets SplitXmp(const Exiv2::XmpData& data, std::size_t limit, const std::string& about) {
    SplitPackets packets{SerializeXmp(data, XmpForm::InFile, about), std::nullopt};
    if (limit == 0 || packets.main.size() <= limit) return packets;
    packets.main = SerializeXmp(data, XmpForm::InFileTight, about);
    if (packets.main.size() <= limit) return packets;

    // The properties that may move, largest first.
    std::vector<std::pair<std::size_t, std::string>> movable;
    std::set<std::string> seen;
    for (const Exiv2::Xmpdatum& datum : data) {
        const std::string property = PropertyOf(datum.key());
        // An array or structure spans several data but is weighed once, at its first, since it
        // moves as a whole.
        if (Stays(property) || !seen.insert(property).second) continue;
        movable.emplace_back(SerializeXmp(Subset(data, {property}, true), XmpForm::Extension).size(), property);
    }
    std::stable_sort(movable.begin(), movable.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // A GUID's length stands in for the digest until the extension is known.
    const std::string placeholder(32, '0');
    // Properties move one at a time until the main packet fits. It is measured anew each round,
    // since the sizes above come from packets of one property each and serve only for the order.
    std::set<std::string> moved;
    bool fits = false;
    for (const auto& [size, property] : movable) {
        moved.insert(property);
        if (WithNote(Subset(data, moved, false), placeholder, about).size() <= limit) {
            fits = true;
            break;
        }
    }
    if (!fits) throw EmbeddedError("its XMP packet is too large for a JPEG segment even with extended XMP");
    packets.extended = SerializeXmp(Subset(data, moved, true), XmpForm::Extension, about);
    // An MD5 digest in hex has 32 characters like the placeholder, so this packet is as long as
    // the one measured in the loop. The extension is serialized first because the digest covers
    // its final bytes.
    packets.main = WithNote(Subset(data, moved, false), Md5Hex(*packets.extended), about);
    return packets;
}

std::string TightXmp(const Exiv2::XmpData& data, const std::string& about) {
    std::string packet = SerializeXmp(data, XmpForm::InFileTight, about);
    // The toolkit writes nothing for no properties.
    if (packet.empty())
        packet = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
                 "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"/>"
                 "</x:xmpmeta><?xpacket end=\"w\"?>";
    return packet;
}

std::optional<std::string> PaddedXmp(std::string packet, std::size_t size) {
    const std::size_t end = packet.rfind("<?xpacket end=");
    if (packet.size() > size || end == std::string::npos) return std::nullopt;
    // Lines of a hundred bytes, as XMP writers pad.
    std::string padding;
    // Counts down, so that the last byte added is a newline: 250 bytes become 49 spaces and a
    // newline, then twice 99 spaces and a newline.
    for (std::size_t i = size - packet.size(); i > 0; --i) padding += i % 100 == 1 ? '\n' : ' ';
    packet.insert(end, padding);
    return packet;
}
