#pragma once

#include <cstddef>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "sidecar_options.h"
#include "tool/imageinfo/image_list.h"
#include "tool/keywords/keyword_merge.h"
#include "tool/keywords/rule_keywords.h"

class RunReport;

// tag's sidecar writing: each image's attributes merged into its sidecar as
// keywords (or with untag, the rule set's keywords taken out), a line per
// image on out telling what became of the sidecar, and a summary at the end.
// Problems go to the run report, one per image.
class SidecarRun {
public:
    SidecarRun(const RuleKeywords& keywords, const SidecarOptions& options, std::FILE* out);

    void Image(const ImageEntry& image, const ImageSizeResult& read, RunReport& report);
    void End();

private:
    void Write(const std::string& line);

    const RuleKeywords& _keywords;
    SidecarOptions _options;
    std::FILE* _out;
    KeywordMerge _merge;
    std::map<std::string, std::string> _owners;  // sidecar path -> image path, to catch two images sharing one
    std::size_t _images = 0;
    std::size_t _created = 0;
    std::size_t _changed = 0;
    std::size_t _unchanged = 0;
    std::size_t _errors = 0;
};
