#include "xmp_packet.h"

#include <memory>
#include <mutex>

#include <exiv2/exiv2.hpp>

#include "keyword_error.h"
#include "tool/imageinfo/exiv2_setup.h"

namespace {

const char kRdfNamespace[] = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";

// Room for an editor that rewrites a packet in place, as other writers leave.
constexpr std::uint32_t kInFilePadding = 2048;

}  // namespace

Exiv2::XmpData ParseXmp(const std::string& text) {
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
    // The toolkit turns an rdf:about of the old uuid: form into an instance
    // ID of its own making; the packet holds none.
    const auto made = data.findKey(Exiv2::XmpKey("Xmp.xmpMM.InstanceID"));
    if (made != data.end() && text.find("InstanceID") == std::string::npos) data.erase(made);
    return data;
}

std::string XmpAbout(const std::string& text) {
    static const std::string kAttribute = "rdf:about=";
    const std::size_t at = text.find(kAttribute);
    if (at == std::string::npos) return {};
    const std::size_t open = at + kAttribute.size();
    if (open >= text.size() || (text[open] != '"' && text[open] != '\'')) return {};
    const std::size_t close = text.find(text[open], open + 1);
    if (close == std::string::npos || close == open + 1) return {};
    return text.substr(open, close + 1 - open);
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
