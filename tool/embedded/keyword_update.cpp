#include "keyword_update.h"

#include <algorithm>
#include <optional>
#include <set>

#include <exiv2/exiv2.hpp>

#include "iptc_record.h"
#include "md5.h"
#include "photoshop_resources.h"
#include "tool/imageinfo/image_header.h"
#include "tool/keywords/xmp_packet.h"
#include "xmp_split.h"

namespace {

const char kSubjectKey[] = "Xmp.dc.subject";

// XML, and so XMP, holds no control characters but tab and line ends, nor the
// non-characters U+FFFE and U+FFFF; DEL it holds, but the XMP toolkit does not
// read it back.
void CheckXmlText(const std::string& keyword, const char* where) {
    for (std::size_t i = 0; i < keyword.size(); ++i) {
        const char c = keyword[i];
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == '\x7F' ||
            keyword.compare(i, 3, "\xEF\xBF\xBE") == 0 || keyword.compare(i, 3, "\xEF\xBF\xBF") == 0)
            throw EmbeddedError(std::string("a keyword ") + where +
                                " holds a control character or a non-character, which XMP cannot hold");
    }
}

bool Contains(const std::vector<std::string>& items, const std::string& item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

// A file's IPTC-IIM record and Photoshop resources, as the format keeps them.
struct Iptc {
    std::optional<PhotoshopResources> resources;
    std::optional<std::string> stored;  // the record's bytes
    IptcRecord record;
    bool inStep = false;  // the resources' digest is the record's
};

// A record without the zero bytes that pad it to whole LONGs in TIFF.
std::string_view Unpadded(std::string_view record) {
    const std::size_t end = record.find_last_not_of('\0');
    return record.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

Iptc ReadIptc(IptcPlace place, const KeywordBlocks& blocks) {
    Iptc iptc;
    if (blocks.photoshop) iptc.resources.emplace(*blocks.photoshop);
    const std::optional<std::string> copy =
        iptc.resources ? iptc.resources->Find(PhotoshopResources::kIptc) : std::nullopt;
    if (place == IptcPlace::Photoshop) {
        iptc.stored = copy;
    } else if (place == IptcPlace::Separate) {
        // The record's own block, or the resources' copy where it is the only one.
        iptc.stored = blocks.iptc ? blocks.iptc : copy;
        if (blocks.iptc && copy && Unpadded(*blocks.iptc) != Unpadded(*copy))
            throw EmbeddedError("its IPTC-IIM record and the Photoshop resources' copy of it differ");
    }
    if (iptc.stored) {
        iptc.record = IptcRecord(*iptc.stored);
        const auto digest = iptc.resources ? iptc.resources->Find(PhotoshopResources::kIptcDigest) : std::nullopt;
        iptc.inStep = digest && *digest == Md5(*iptc.stored);
    }
    return iptc;
}

// The blocks with a new record, the Photoshop resources' copy and digest in
// step: a record left with nothing of its own goes, and resources left empty
// too. Where the record has a block of its own, resources are not made for it,
// nor a copy among them that was not there.
void WriteIptc(IptcPlace place, Iptc& iptc, KeywordBlocks& blocks) {
    std::optional<std::string> record;
    if (!iptc.record.Empty()) record = iptc.record.Bytes();
    bool copy = true;
    if (place == IptcPlace::Separate) {
        blocks.iptc = record;
        if (!iptc.resources) return;
        copy = iptc.resources->Find(PhotoshopResources::kIptc).has_value();
    }
    if (!iptc.resources) iptc.resources.emplace();
    if (record) {
        if (copy) iptc.resources->Set(PhotoshopResources::kIptc, *record);
        iptc.resources->Set(PhotoshopResources::kIptcDigest, Md5(*record));
    } else {
        iptc.resources->Remove(PhotoshopResources::kIptc);
        iptc.resources->Remove(PhotoshopResources::kIptcDigest);
    }
    blocks.photoshop = iptc.resources->Empty() ? std::nullopt : std::optional<std::string>(iptc.resources->Bytes());
}

void Require(bool holds, const std::string& what) {
    if (!holds) throw VerificationError("the rewritten file failed its check: " + what);
}

void Verify(const EmbeddedFormat& format, std::string_view before, std::string_view after,
            const KeywordBlocks& expected, const Exiv2::XmpData& data, const std::vector<std::string>& iptcKeywords) {
    const Container& container = *format.container;
    const auto same = [](const std::vector<Block>& old, const std::vector<Block>& now) {
        for (std::size_t i = 0; i < std::max(old.size(), now.size()); ++i) {
            const std::string& name = i < old.size() ? old[i].name : now[i].name;
            Require(i < old.size() && i < now.size() && old[i].name == now[i].name && old[i].bytes == now[i].bytes,
                    name + " differs");
        }
    };
    same(container.Blocks(before), container.Blocks(after));

    const KeywordBlocks oldBlocks = container.Read(before);
    const KeywordBlocks back = container.Read(after);
    // A packet that stays keeps what describes it.
    if (oldBlocks.xmp && back.xmp) same(container.PacketBlocks(before), container.PacketBlocks(after));
    Require(back.xmp == expected.xmp && back.extendedXmp == expected.extendedXmp, "XMP does not read back");
    Require(back.photoshop == expected.photoshop && back.iptc == expected.iptc,
            "Photoshop resources or IPTC-IIM do not read back");
    if (format.iptc != IptcPlace::None) {
        const Iptc oldIptc = ReadIptc(format.iptc, oldBlocks);
        const Iptc newIptc = ReadIptc(format.iptc, back);
        Require((oldIptc.resources ? oldIptc.resources->Others() : std::vector<std::string>()) ==
                    (newIptc.resources ? newIptc.resources->Others() : std::vector<std::string>()),
                "other Photoshop resources differ");
        Require(oldIptc.record.Others() == newIptc.record.Others(), "other IPTC-IIM datasets differ");
        Require(newIptc.record.Keywords() == iptcKeywords, "IPTC-IIM keywords do not read back");
        Require(!newIptc.stored || !newIptc.resources || newIptc.inStep, "the IPTC-IIM digest is not the record's");
    }
    const Exiv2::XmpData readBack = JoinXmp(back);
    for (const KeywordProperty& property : kKeywordProperties)
        Require(XmpList(readBack, property.key, property.name) == XmpList(data, property.key, property.name),
                std::string(property.name) + " does not read back");

    const ImageHeaderResult oldHeader = ReadImageHeaderInMemory(before);
    const ImageHeaderResult newHeader = ReadImageHeaderInMemory(after);
    // A file whose own header does not read is refused, not the writer's fault.
    if (!oldHeader.header) throw EmbeddedError(oldHeader.error);
    Require(newHeader.header && newHeader.header->stored.width == oldHeader.header->stored.width &&
                newHeader.header->stored.height == oldHeader.header->stored.height &&
                newHeader.header->orientation == oldHeader.header->orientation,
            "the image's size or orientation differs");
}

}  // namespace

EmbeddedChange UpdateKeywords(const EmbeddedFormat& format, std::string_view file, const KeywordMerge& merge,
                              const std::vector<Keyword>& wanted) {
    const Container& container = *format.container;
    for (const Keyword& keyword : wanted) CheckXmlText(keyword.hierarchical, "of the rules");
    const KeywordBlocks old = container.Read(file);
    Exiv2::XmpData data = JoinXmp(old);
    Iptc iptc;
    std::vector<std::string> oldKeywords;
    bool carried = false;
    if (format.iptc != IptcPlace::None) {
        iptc = ReadIptc(format.iptc, old);
        oldKeywords = iptc.record.Keywords();
        for (const std::string& keyword : oldKeywords) CheckXmlText(keyword, "of its IPTC-IIM record");
        // Keywords that only IPTC-IIM readers see go into the XMP too.
        if (!iptc.inStep) {
            std::vector<std::string> subjects = XmpList(data, kSubjectKey, "dc:subject");
            for (const std::string& keyword : oldKeywords) {
                if (Contains(subjects, keyword)) continue;
                subjects.push_back(keyword);
                carried = true;
            }
            if (carried) SetXmpList(data, kSubjectKey, subjects);
        }
    }
    const MergeResult merged = merge.MergeInto(data, wanted);
    std::set<std::string> added(merged.added.begin(), merged.added.end());
    std::set<std::string> removed(merged.removed.begin(), merged.removed.end());

    EmbeddedChange change;
    std::vector<std::string> iptcKeywords;
    if (format.iptc != IptcPlace::None) {
        // The record's keywords follow dc:subject, but for those too long for it.
        for (const std::string& subject : XmpList(data, kSubjectKey, "dc:subject")) {
            if (subject.size() <= IptcRecord::kKeywordLimit || Contains(oldKeywords, subject))
                iptcKeywords.push_back(subject);
            else
                change.xmpOnly.push_back(subject);
        }
        std::set<std::string> wantedNames;
        for (const Keyword& keyword : wanted) {
            wantedNames.insert(keyword.name);
            if (Contains(iptcKeywords, keyword.name) && !Contains(oldKeywords, keyword.name))
                added.insert(keyword.hierarchical);
        }
        if (merge.RemovesStale())
            for (const Keyword& keyword : merge.Known())
                if (!wantedNames.count(keyword.name) && Contains(oldKeywords, keyword.name) &&
                    !Contains(iptcKeywords, keyword.name))
                    removed.insert(keyword.hierarchical);
    }
    if (added.empty() && removed.empty()) {
        change.xmpOnly.clear();
        return change;
    }
    change.changed = true;
    for (const Keyword& keyword : wanted)
        if (added.count(keyword.hierarchical) && !Contains(change.added, keyword.hierarchical))
            change.added.push_back(keyword.hierarchical);
    for (const Keyword& keyword : merge.Known())
        if (removed.count(keyword.hierarchical) && !Contains(change.removed, keyword.hierarchical))
            change.removed.push_back(keyword.hierarchical);

    // An XMP packet that gains or loses nothing keeps its bytes.
    KeywordBlocks blocks = old;
    if (merged.changed || carried) {
        blocks.xmp.reset();
        blocks.extendedXmp.reset();
        const std::string about = old.xmp ? XmpAbout(*old.xmp) : "";
        const std::optional<XmpPlace> place = container.PacketPlace(file);
        if (place && place->keptBy) {
            const std::string tight = TightXmp(data, about);
            std::optional<std::string> padded = PaddedXmp(tight, place->size);
            if (!padded)
                throw NotWritten(place->SizeKept() + ", and the keywords need " + std::to_string(tight.size()));
            blocks.xmp = std::move(*padded);
        } else if (!data.empty()) {
            SplitPackets packets = SplitXmp(data, format.xmpLimit, about);
            blocks.xmp = std::move(packets.main);
            blocks.extendedXmp = std::move(packets.extended);
            // Where the packet fits the old one's place, it takes it whole and nothing else moves.
            if (place)
                if (std::optional<std::string> padded = PaddedXmp(TightXmp(data, about), place->size))
                    blocks.xmp = std::move(*padded);
        }
    }
    if (format.iptc != IptcPlace::None) {
        iptc.record.SetKeywords(iptcKeywords);
        WriteIptc(format.iptc, iptc, blocks);
    }
    change.file = container.Write(file, blocks);
    Verify(format, file, change.file, blocks, data, iptcKeywords);
    return change;
}
