#include "keyword_merge.h"

#include <algorithm>
#include <memory>
#include <set>

#include <exiv2/exiv2.hpp>

#include "tool/sidecar/sidecar_error.h"

namespace {

struct KeywordProperty {
    const char* key;
    const char* name;  // as the user knows it
    std::string Keyword::*form;
};

const KeywordProperty kProperties[] = {
    {"Xmp.lr.hierarchicalSubject", "lr:hierarchicalSubject", &Keyword::hierarchical},
    {"Xmp.digiKam.TagsList", "digiKam:TagsList", &Keyword::tagPath},
    {"Xmp.dc.subject", "dc:subject", &Keyword::name},
};

const char kRdfNamespace[] = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";

// Exiv2 logs the XMP toolkit's complaint rather than returning it; this keeps
// the last one for the error message.
std::string lastLogMessage;

void KeepLogMessage(int, const char* message) { lastLogMessage = message; }

Exiv2::XmpData Decode(const std::string& text) {
    Exiv2::XmpData data;
    // An empty file is an empty packet, which the toolkit would refuse.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) return data;
    lastLogMessage.clear();
    const Exiv2::LogMsg::Handler previous = Exiv2::LogMsg::handler();
    Exiv2::LogMsg::setHandler(KeepLogMessage);
    const int status = Exiv2::XmpParser::decode(data, text);
    Exiv2::LogMsg::setHandler(previous);
    if (status != 0) {
        std::string reason = lastLogMessage;
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
        throw SidecarError("not a readable XMP packet" + (reason.empty() ? "" : " (" + reason + ")"));
    }
    // The toolkit reads well-formed XML of any kind as an empty packet; such a
    // file is someone else's, not to be replaced.
    if (data.empty() && text.find(kRdfNamespace) == std::string::npos)
        throw SidecarError("holds no XMP packet");
    return data;
}

std::string Encode(const Exiv2::XmpData& data) {
    std::string packet;
    if (Exiv2::XmpParser::encode(packet, data,
                                 Exiv2::XmpParser::omitPacketWrapper | Exiv2::XmpParser::useCompactFormat) != 0)
        throw SidecarError("the XMP packet could not be made");
    // Sidecars are stand-alone XML files; the declaration is theirs, as other
    // programs write them.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + packet + "\n";
}

// The | forms of those keywords that are in the set, in the keywords' order.
std::vector<std::string> InOrder(const std::vector<Keyword>& keywords, const std::set<std::string>& set) {
    std::vector<std::string> out;
    for (const Keyword& keyword : keywords)
        if (set.count(keyword.hierarchical) && std::find(out.begin(), out.end(), keyword.hierarchical) == out.end())
            out.push_back(keyword.hierarchical);
    return out;
}

}  // namespace

KeywordMerge::KeywordMerge(std::vector<Keyword> known, bool removeStale)
    : _known(std::move(known)), _removeStale(removeStale) {}

MergeResult KeywordMerge::Merge(const std::optional<std::string>& existing, const std::vector<Keyword>& wanted) const {
    MergeResult result;
    if (!existing && wanted.empty()) return result;
    std::set<std::string> added, removed;
    Exiv2::XmpData data = existing ? Decode(*existing) : Exiv2::XmpData();

    for (const KeywordProperty& property : kProperties) {
        const Exiv2::XmpKey key(property.key);
        const auto found = data.findKey(key);
        Exiv2::TypeId type = Exiv2::XmpProperties::propertyType(key);
        std::vector<std::string> items;
        if (found != data.end()) {
            type = found->typeId();
            if (type != Exiv2::xmpBag && type != Exiv2::xmpSeq)
                throw SidecarError(std::string("its ") + property.name + " is not a list");
            for (long i = 0; i < found->count(); ++i) items.push_back(found->toString(i));
        }

        std::set<std::string> wantedTexts;
        for (const Keyword& keyword : wanted) wantedTexts.insert(keyword.*property.form);
        std::vector<std::string> merged = items;
        if (_removeStale) {
            for (const Keyword& keyword : _known) {
                const std::string& text = keyword.*property.form;
                if (wantedTexts.count(text)) continue;
                const auto end = std::remove(merged.begin(), merged.end(), text);
                if (end == merged.end()) continue;
                merged.erase(end, merged.end());
                removed.insert(keyword.hierarchical);
            }
        }
        for (const Keyword& keyword : wanted) {
            const std::string& text = keyword.*property.form;
            if (std::find(merged.begin(), merged.end(), text) != merged.end()) continue;
            merged.push_back(text);
            added.insert(keyword.hierarchical);
        }
        if (merged == items) continue;

        result.changed = true;
        if (merged.empty()) {
            data.erase(found);
            continue;
        }
        const std::unique_ptr<Exiv2::Value> value(Exiv2::Value::create(type).release());
        for (const std::string& text : merged) value->read(text);
        if (found != data.end())
            found->setValue(value.get());
        else
            data.add(key, value.get());
    }
    if (!result.changed) return result;
    result.packet = Encode(data);
    result.added = InOrder(wanted, added);
    result.removed = InOrder(_known, removed);
    return result;
}
