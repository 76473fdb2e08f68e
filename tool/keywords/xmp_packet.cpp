#include "xmp_packet.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <exiv2/exiv2.hpp>

#include "keyword_error.h"
#include "tool/imageinfo/exiv2_setup.h"

namespace {

const char kRdfNamespace[] = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";

// Room for an editor that rewrites a packet in place, as other writers leave.
constexpr std::uint32_t kInFilePadding = 2048;

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The text of a packet in UTF-16 or UTF-32 as UTF-8, or nothing for one in
// UTF-8. The encoding shows in a byte-order mark or in the zero bytes of the
// first character, as XML tells encodings apart. The toolkit reads UTF-16 big
// endian alone, and what we look for in the text (its about, the RDF
// namespace) is in UTF-8 only then.
std::optional<std::string> FromUtf16Or32(const std::string& text) {
    // Past the end, a byte that is neither zero nor part of a mark.
    const auto byte = [&text](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 1u; };
    const unsigned b0 = byte(0), b1 = byte(1), b2 = byte(2), b3 = byte(3);
    // 00 00 FE FF or 00 00 00 3C; FF FE 00 00 or 3C 00 00 00.
    const bool utf32 = (b0 == 0 && b1 == 0) || (b0 != 0 && b2 == 0 && b3 == 0);
    // FE FF or 00 3C; FF FE or 3C 00.
    const bool utf16 = !utf32 && (b0 == 0 || b1 == 0 || (b0 == 0xFE && b1 == 0xFF) || (b0 == 0xFF && b1 == 0xFE));
    if (!utf32 && !utf16) return std::nullopt;
    const std::size_t unit = utf32 ? 4 : 2;
    const bool bigEndian = b0 == 0 || (utf16 && b0 == 0xFE);
    const char* const name = unit == 2 ? "UTF-16" : "UTF-32";
    const auto unreadable = [name](const char* why) {
        return KeywordError(std::string("not a readable XMP packet: its ") + name + " is " + why);
    };
    if (text.size() % unit != 0) throw unreadable("cut short");
    const auto at = [&](std::size_t i) {
        char32_t value = 0;
        for (std::size_t k = 0; k < unit; ++k) value = value << 8 | byte(bigEndian ? i + k : i + unit - 1 - k);
        return value;
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); i += unit) {
        char32_t c = at(i);
        const char32_t next = unit == 2 && i + 2 < text.size() ? at(i + 2) : 0;
        if (c >= 0xD800 && c < 0xDC00 && next >= 0xDC00 && next < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
            i += 2;
        } else if ((c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) {
            throw unreadable("malformed");
        }
        // The byte-order mark marks the encoding; it is no part of the text.
        if (i == 0 && c == 0xFEFF) continue;
        AppendUtf8(out, c);
    }
    // A declaration names the encoding that is undone here; XML without one is UTF-8.
    const std::size_t declarationEnd = out.compare(0, 6, "<?xml ") == 0 ? out.find("?>") : std::string::npos;
    if (declarationEnd != std::string::npos) out.erase(0, declarationEnd + 2);
    return out;
}

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Where the value of the about attribute of each description lies in the
// packet's UTF-8 text, without its quotes: {offset, length}. Old packets write
// it without the rdf: prefix, as RDF once allowed.
std::vector<std::pair<std::size_t, std::size_t>> AboutValues(std::string_view text) {
    static const std::string_view kDescription = "<rdf:Description";
    std::vector<std::pair<std::size_t, std::size_t>> values;
    for (std::size_t start = text.find(kDescription); start != std::string_view::npos;
         start = text.find(kDescription, start + 1)) {
        const std::string_view tag = text.substr(start, text.find('>', start) - start);
        for (const std::string_view name : {"rdf:about", "about"}) {
            std::size_t at = tag.find(name);
            while (at != std::string_view::npos && !IsXmlSpace(tag[at - 1])) at = tag.find(name, at + 1);
            if (at == std::string_view::npos) continue;
            std::size_t open = at + name.size();
            while (open < tag.size() && IsXmlSpace(tag[open])) ++open;
            if (open == tag.size() || tag[open] != '=') continue;
            for (++open; open < tag.size() && IsXmlSpace(tag[open]);) ++open;
            if (open == tag.size() || (tag[open] != '"' && tag[open] != '\'')) break;
            const std::size_t close = tag.find(tag[open], open + 1);
            if (close != std::string_view::npos) values.emplace_back(start + open + 1, close - open - 1);
            break;
        }
    }
    return values;
}

}  // namespace

Exiv2::XmpData ParseXmp(const std::string& packet) {
    std::optional<std::string> converted = FromUtf16Or32(packet);
    std::string text = converted ? std::move(*converted) : packet;
    // The toolkit turns an about of the old uuid: form into an instance ID,
    // over any the packet holds. The properties do not hold the about: it is
    // left out here, and SerializeXmp writes it back as XmpAbout gives it.
    const auto abouts = AboutValues(text);
    for (auto about = abouts.rbegin(); about != abouts.rend(); ++about) text.erase(about->first, about->second);
    Exiv2::XmpData data;
    // An empty file is an empty packet, which the toolkit would refuse; so is
    // an XML declaration alone, as untag once left sidecars.
    static const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos) return data;
    if (text.compare(start, kDeclaration.size(), kDeclaration) == 0 &&
        text.find_first_not_of(" \t\r\n", start + kDeclaration.size()) == std::string::npos)
        return data;
    int status;
    {
        const std::unique_lock<std::shared_mutex> xmp(Exiv2XmpMutex());
        // Exiv2 logs the XMP toolkit's complaint rather than returning it.
        ClearExiv2Log();
        status = Exiv2::XmpParser::decode(data, text);
    }
    if (status != 0) {
        std::string reason = ThreadExiv2Log().last;
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
        throw KeywordError("not a readable XMP packet" + (reason.empty() ? "" : " (" + reason + ")"));
    }
    // The toolkit reads well-formed XML of any kind as an empty packet; such a
    // text is someone else's, not to be replaced.
    if (data.empty() && text.find(kRdfNamespace) == std::string::npos) throw KeywordError("holds no XMP packet");
    return data;
}

std::string XmpAbout(const std::string& packet) {
    const std::optional<std::string> converted = FromUtf16Or32(packet);
    const std::string_view text = converted ? *converted : packet;
    const auto abouts = AboutValues(text);
    if (abouts.empty() || abouts.front().second == 0) return {};
    return std::string(text.substr(abouts.front().first - 1, abouts.front().second + 2));
}

std::string SerializeXmp(const Exiv2::XmpData& data, XmpForm form, const std::string& about) {
    std::string packet;
    std::uint16_t flags = Exiv2::XmpParser::useCompactFormat;
    // The toolkit takes a padding of 0 for its own default, 1 for nearly none.
    std::uint32_t padding = form == XmpForm::InFile ? kInFilePadding : 1;
    if (form == XmpForm::Sidecar || form == XmpForm::Extension) {
        flags |= Exiv2::XmpParser::omitPacketWrapper;
        padding = 0;
    }
    int status;
    {
        const std::unique_lock<std::shared_mutex> xmp(Exiv2XmpMutex());
        status = Exiv2::XmpParser::encode(packet, data, flags, padding);
    }
    if (status != 0) throw KeywordError("the XMP packet could not be made");
    // The toolkit writes an empty rdf:about; the packet's own names what it describes.
    if (!about.empty()) {
        static const std::string kEmpty = "rdf:about=\"\"";
        for (std::size_t at = packet.find(kEmpty); at != std::string::npos; at = packet.find(kEmpty, at + 1))
            packet.replace(at + kEmpty.size() - 2, 2, about);
    }
    // Sidecars are stand-alone XML files; the declaration is theirs, as other
    // programs write them.
    if (form == XmpForm::Sidecar) return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + packet + "\n";
    return packet;
}

std::vector<std::string> XmpList(const Exiv2::XmpData& data, const char* key, const char* name) {
    std::vector<std::string> items;
    const auto found = data.findKey(Exiv2::XmpKey(key));
    if (found == data.end()) return items;
    if (found->typeId() != Exiv2::xmpBag && found->typeId() != Exiv2::xmpSeq)
        throw KeywordError(std::string("its ") + name + " is not a list");
    for (long i = 0; i < found->count(); ++i) items.push_back(found->toString(i));
    return items;
}

void SetXmpList(Exiv2::XmpData& data, const char* key, const std::vector<std::string>& items) {
    const Exiv2::XmpKey xmpKey(key);
    const auto found = data.findKey(xmpKey);
    if (items.empty()) {
        if (found != data.end()) data.erase(found);
        return;
    }
    const Exiv2::TypeId type = found != data.end() ? found->typeId() : Exiv2::XmpProperties::propertyType(xmpKey);
    const std::unique_ptr<Exiv2::Value> value(Exiv2::Value::create(type).release());
    for (const std::string& text : items) value->read(text);
    if (found != data.end())
        found->setValue(value.get());
    else
        data.add(xmpKey, value.get());
}
