// Any bytes as an image file to write keywords into: the writer refuses the
// file, finds nothing to change, or makes a file that passes its own proof,
// and a second pass over that file changes nothing.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include <exiv2/exiv2.hpp>

#include "tool/embedded/formats.h"
#include "tool/embedded/keyword_update.h"
#include "tool/imageinfo/exiv2_setup.h"
#include "tool/keywords/keyword_error.h"

namespace {

void Quiet(int, const char*) {}

// Keywords of every kind: with a category path, a name alone, and one too
// long for IPTC-IIM whose 64th byte falls inside a character.
const std::vector<Keyword>& Known() {
    static const std::vector<Keyword> known = [] {
        PrepareExiv2();
        Exiv2::LogMsg::setHandler(Quiet);
        std::vector<Keyword> keywords;
        keywords.push_back(*AttributeKeyword("形状\\向き", "横長"));
        keywords.push_back(*AttributeKeyword("", "16:9"));
        keywords.push_back(*AttributeKeyword("places", "harbour"));
        std::string longName = "a";
        for (int i = 0; i < 30; ++i) longName += "長";
        keywords.push_back(*AttributeKeyword("形状", longName));
        return keywords;
    }();
    return known;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    EmbeddedFormat format = FormatOf(file.substr(0, kFormatHead), size % 5 == 0 ? "fuzz.dng" : "fuzz.tif");
    if (!format.container) return 0;
    // Inputs stay small; a smaller limit for half of them splits their
    // packets into extended XMP all the same.
    if (format.xmpLimit != 0 && size % 2 == 0) format.xmpLimit = 2048;
    const std::vector<Keyword>& known = Known();
    static const KeywordMerge merge(known, true);
    // The file's length picks what is wanted: all, some, or nothing (as untag).
    std::vector<Keyword> wanted;
    if (size % 3 == 0) wanted = known;
    if (size % 3 == 1) wanted = {known[0], known[3]};
    try {
        format = ConfirmFormat(format, file);
        if (!format.container) return 0;
        const EmbeddedChange change = UpdateKeywords(format, file, merge, wanted);
        if (change.changed && UpdateKeywords(format, change.file, merge, wanted).changed) __builtin_trap();
    } catch (const VerificationError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        __builtin_trap();
    } catch (const EmbeddedError&) {
    } catch (const KeywordError&) {
    } catch (const Exiv2::AnyError&) {
    }
    return 0;
}
