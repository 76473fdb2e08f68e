#include "keyword_merge.h"

#include <algorithm>
#include <set>

#include "tool/imageinfo/exiv2_setup.h"
#include "xmp_packet.h"

const KeywordProperty kKeywordProperties[3] = {
    {"Xmp.lr.hierarchicalSubject", "lr:hierarchicalSubject", &Keyword::hierarchical},
    {"Xmp.digiKam.TagsList", "digiKam:TagsList", &Keyword::tagPath},
    {"Xmp.dc.subject", "dc:subject", &Keyword::name},
};

namespace {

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
    : _known(std::move(known)), _removeStale(removeStale) {
    PrepareExiv2();
}

MergeResult KeywordMerge::Merge(const std::optional<std::string>& existing, const std::vector<Keyword>& wanted) const {
    if (!existing && wanted.empty()) return MergeResult();
    Exiv2::XmpData data = existing ? ParseXmp(*existing) : Exiv2::XmpData();
    MergeResult result = MergeInto(data, wanted);
    // The toolkit writes no packet for no properties; a sidecar of a bare XML
    // declaration would be read by nothing.
    if (result.changed && data.empty())
        result.nothingLeft = true;
    else if (result.changed)
        result.packet = SerializeXmp(data, XmpForm::Sidecar, existing ? XmpAbout(*existing) : "");
    return result;
}

MergeResult KeywordMerge::MergeInto(Exiv2::XmpData& data, const std::vector<Keyword>& wanted) const {
    MergeResult result;
    std::set<std::string> added, removed;
    for (const KeywordProperty& property : kKeywordProperties) {
        const std::vector<std::string> items = XmpList(data, property.key, property.name);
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
        SetXmpList(data, property.key, merged);
    }
    result.added = InOrder(wanted, added);
    result.removed = InOrder(_known, removed);
    return result;
}
