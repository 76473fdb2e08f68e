#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "container.h"
#include "formats.h"
#include "tool/keywords/keyword_merge.h"

// A rewritten file that is not what it should be: a fault of the writer,
// never of the file, which is then left as it is.
class VerificationError : public EmbeddedError {
public:
    using EmbeddedError::EmbeddedError;
};

// What merging keywords into a file comes to.
struct EmbeddedChange {
    bool changed = false;
    std::string file;  // the new file, when changed
    std::vector<std::string> added;    // keywords (| form) that some block gained
    std::vector<std::string> removed;  // keywords that some block lost
    std::vector<std::string> xmpOnly;  // keywords too long for IPTC-IIM, kept in XMP alone
};

// Merges keywords into the XMP of a file of a format with a container and,
// where the format has one, its IPTC-IIM record with the Photoshop resources'
// digest of it. Keywords held only in IPTC-IIM (unless its digest says that
// the XMP has them already) are first carried into dc:subject, and the
// record's keywords then follow dc:subject, as the Metadata Working Group
// has it. Nothing changes when the blocks hold what they should.
//
// The new file is proved before it is returned: its other blocks (and what
// describes a packet that stays), its Photoshop resources and IPTC datasets
// other than ours, its size and orientation are as before, and its keywords
// read back. Throws KeywordError or EmbeddedError for a file whose blocks
// cannot be merged into, and VerificationError when the proof fails.
EmbeddedChange UpdateKeywords(const EmbeddedFormat& format, std::string_view file, const KeywordMerge& merge,
                              const std::vector<Keyword>& wanted);
