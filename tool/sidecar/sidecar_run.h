#pragma once

#include <cstddef>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tool/keywords/keyword_merge.h"
#include "plugin/condition_list.h"
#include "sidecar_options.h"
#include "tool/imageinfo/image_list.h"

class RunReport;
class TextConverter;

// tag's sidecar writing: each image's attributes merged into its sidecar as
// keywords, a line per image on out telling what became of the sidecar, and
// a summary at the end. Problems go to the run report, one per image.
class SidecarRun {
public:
    // rules: as the rule file holds them, in its code page.
    SidecarRun(const ConditionList& rules, TextConverter& converter, const SidecarOptions& options, std::FILE* out);

    void Image(const ImageEntry& image, const ImageSizeResult& read, RunReport& report);
    void End();

private:
    // The keywords of the rules an image of this size passes; false when a
    // text does not convert, with the reason.
    bool Keywords(ImageSize size, std::vector<Keyword>& keywords, std::string& reason) const;
    void Write(const std::string& line);

    const ConditionList& _rules;
    TextConverter& _converter;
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
