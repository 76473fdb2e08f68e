#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "sidecar_options.h"
#include "tool/imageinfo/image_list.h"
#include "tool/keywords/keyword_merge.h"
#include "tool/keywords/rule_keywords.h"
#include "tool/parallel/path_repeats.h"

class RunReport;

// tag's sidecar writing: each image's attributes merged into its sidecar as
// keywords (or with untag, the rule set's keywords taken out), a line per
// image on stdout telling what became of the sidecar, and a summary at the end.
// A sidecar left without any property held nothing but our keywords, and is
// removed.
// Problems go to the run report, one per image.
//
// An image takes two steps. Work, on any thread and at the same time as other
// images' work, reads, merges and writes the image's sidecar. Finish, in image
// order on the thread that runs the command, prints the line and counts it.
// A sidecar that more than one image of the run may lead to (by its key,
// PathKeys: on Windows letter case ignored) is read and written in Finish
// instead, in image order, so that each image meets the sidecar as the one
// before left it, as with one thread.
// Images that share a sidecar (a name given twice; with --xmp-name
// image.xmp, a Live Photo's picture and video) each add their keywords to it;
// with --remove-stale, the last of them takes out those that none of them gets.
class SidecarRun {
public:
    // What became of one image's sidecar.
    struct Outcome {
        enum class Kind { Failed, Unchanged, Created, Changed, Removed, InOrder };
        Kind kind = Kind::Failed;
        std::string subject;  // Failed: what failed, for the report
        std::string text;     // Failed: why; otherwise the line to print
        std::vector<Keyword> keywords;  // InOrder: the image's keywords
    };

    // images: the run's, by whose positions Work and Finish know them.
    SidecarRun(const RuleKeywords& keywords, const SidecarOptions& options, const std::vector<ImageEntry>& images);

    // The folders that the sidecars are written into, appended.
    void Folders(std::vector<std::filesystem::path>& folders) const;
    Outcome Work(std::size_t image, const ImageSizeResult& read) const;
    void Finish(std::size_t image, Outcome& outcome, RunReport& report);
    // The summary; of an interrupted run, how many images it left.
    void End(const RunReport& report);

private:
    Outcome Merge(const ImageEntry& image, const std::vector<Keyword>& keywords, const KeywordMerge& merge) const;

    const RuleKeywords& _keywords;
    const std::vector<ImageEntry>& _imageList;
    SidecarOptions _options;
    KeywordMerge _merge;
    KeywordMerge _adding;  // removes nothing
    PathKeys _keys;  // the sidecars', by which images share one
    std::vector<bool> _inOrder;  // per image: another image of the run may have the same sidecar
    std::vector<bool> _sharedWithLater;  // per image: a later image of the run has the same sidecar
    // shared sidecar's key -> the keywords the images so far gave it
    std::map<std::string, std::vector<Keyword>> _shared;
    std::size_t _images = 0;
    std::size_t _created = 0;
    std::size_t _changed = 0;
    std::size_t _removed = 0;
    std::size_t _unchanged = 0;
    std::size_t _errors = 0;
};
