#pragma once

#include <optional>
#include <string>
#include <vector>

#include <exiv2/xmp_exiv2.hpp>

#include "keyword.h"

// What merging keywords into a packet comes to.
struct MergeResult {
    bool changed = false;
    bool nothingLeft = false;          // changed, and no property is left: a sidecar has no text
    std::string packet;                // the sidecar's new text, when changed and something is left
    std::vector<std::string> added;    // keywords (| form) that some property gained
    std::vector<std::string> removed;  // stale keywords that some property lost
};

// The three keyword properties, as the packet's key, the name users know
// and the form of a keyword each holds.
struct KeywordProperty {
    const char* key;
    const char* name;
    std::string Keyword::*form;
};
extern const KeywordProperty kKeywordProperties[3];

// Merges an image's keywords into an XMP packet, in lr:hierarchicalSubject,
// digiKam:TagsList and dc:subject. Everything else in the packet is kept, and
// a keyword already there is not added again.
class KeywordMerge {
public:
    // known: every keyword the rule set can give. With removeStale, those of
    // them that an image no longer gets are taken out of its packet; other
    // keywords are never touched.
    KeywordMerge(std::vector<Keyword> known, bool removeStale);

    // A sidecar. existing: its text, or nothing when there is no sidecar yet
    // (which stays so when there is nothing to add). Throws KeywordError when
    // the text is not an XMP packet or a keyword property in it is not a list.
    // Safe to call from several threads, as MergeInto is.
    MergeResult Merge(const std::optional<std::string>& existing, const std::vector<Keyword>& wanted) const;

    // The same on a parsed packet, changed in place; the result has no packet.
    MergeResult MergeInto(Exiv2::XmpData& data, const std::vector<Keyword>& wanted) const;

    const std::vector<Keyword>& Known() const { return _known; }
    bool RemovesStale() const { return _removeStale; }

private:
    std::vector<Keyword> _known;
    bool _removeStale;
};
