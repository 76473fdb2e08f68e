#pragma once

#include <optional>
#include <string>
#include <vector>

#include "keyword.h"

// What merging keywords into a sidecar's packet comes to.
struct MergeResult {
    bool changed = false;
    std::string packet;                // the sidecar's new text, when changed
    std::vector<std::string> added;    // keywords (| form) that some property gained
    std::vector<std::string> removed;  // stale keywords that some property lost
};

// Merges an image's keywords into the XMP packet of its sidecar, in
// lr:hierarchicalSubject, digiKam:TagsList and dc:subject. Everything else in
// the packet is kept, and a keyword already there is not added again.
class KeywordMerge {
public:
    // known: every keyword the rule set can give. With removeStale, those of
    // them that an image no longer gets are taken out of its sidecar; other
    // keywords are never touched.
    KeywordMerge(std::vector<Keyword> known, bool removeStale);

    // existing: the sidecar's text, or nothing when there is no sidecar yet
    // (which stays so when there is nothing to add). Throws SidecarError when
    // the text is not an XMP packet or a keyword property in it is not a list.
    MergeResult Merge(const std::optional<std::string>& existing, const std::vector<Keyword>& wanted) const;

private:
    std::vector<Keyword> _known;
    bool _removeStale;
};
