#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "embedded_options.h"
#include "tool/imageinfo/image_list.h"
#include "tool/keywords/keyword_merge.h"
#include "tool/keywords/rule_keywords.h"

class RunReport;

// What became of one image.
struct EmbeddedOutcome {
    enum class Kind { Changed, Unchanged, Skipped, Failed };
    Kind kind = Kind::Failed;
    std::string text;  // the line on stdout; for a failure, the reason
};

// tag's and untag's writing into the image files: each image's keywords
// merged into its own XMP (and IPTC-IIM), a line per image on out telling
// what became of the file, and a summary at the end. Files of formats that
// are not written are skipped. Problems go to the run report, one per image.
class EmbeddedRun {
public:
    EmbeddedRun(const RuleKeywords& keywords, const EmbeddedOptions& options, std::FILE* out);

    // The work on one image, touching nothing but its file; Report tells it.
    EmbeddedOutcome Process(const ImageEntry& image, const ImageSizeResult& read) const;
    void Report(const ImageEntry& image, const EmbeddedOutcome& outcome, RunReport& report);

    void Image(const ImageEntry& image, const ImageSizeResult& read, RunReport& report) {
        Report(image, Process(image, read), report);
    }
    void End();

private:
    EmbeddedOutcome Write(const ImageEntry& image, const std::vector<Keyword>& wanted) const;

    const RuleKeywords& _keywords;
    EmbeddedOptions _options;
    std::FILE* _out;
    KeywordMerge _merge;
    std::size_t _images = 0;
    std::size_t _changed = 0;
    std::size_t _unchanged = 0;
    std::size_t _skipped = 0;
    std::size_t _errors = 0;
};
