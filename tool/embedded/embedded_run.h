#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "embedded_options.h"
#include "tool/imageinfo/image_list.h"
#include "tool/keywords/keyword_merge.h"
#include "tool/keywords/rule_keywords.h"
#include "tool/parallel/file_claims.h"

class RunReport;

// tag's and untag's writing into the image files: each image's keywords
// merged into its own XMP (and IPTC-IIM), a line per image on stdout telling
// what became of the file, and a summary at the end. Files of formats that
// are not written are skipped. Problems go to the run report, one per image.
//
// An image takes two steps, as with SidecarRun. Work, on any thread and at
// the same time as other images' work, reads, merges and writes the image's
// file. Finish, in image order on the thread that runs the command, prints
// the line and counts it. A file that more than one image of the run may lead
// to is written in Finish instead, in image order: by its path's key
// (PathKeys: on Windows letter case ignored), and for a symbolic link by the
// key of its file's path. Names that lead to one file in other ways (a linked folder) are caught
// as the file is opened: a file that another thread is writing is left to
// Finish too, which waits for it, so that no two threads ever write one file.
class EmbeddedRun {
public:
    // What became of one image's file.
    struct Outcome {
        enum class Kind { Failed, Changed, Unchanged, Skipped, InOrder };
        Kind kind = Kind::Failed;
        std::string text;               // the line on stdout; for a failure, the reason
        std::vector<Keyword> keywords;  // InOrder: the image's keywords
    };

    // images: the run's, by whose positions Work and Finish know them.
    EmbeddedRun(const RuleKeywords& keywords, const EmbeddedOptions& options, const std::vector<ImageEntry>& images);

    // The folders that the files are written in (a link's file's), appended.
    void Folders(std::vector<std::filesystem::path>& folders) const;
    Outcome Work(std::size_t image, const ImageSizeResult& read) const;
    void Finish(std::size_t image, Outcome& outcome, RunReport& report);
    // The summary; of an interrupted run, how many images it left.
    void End(const RunReport& report);

private:
    // The image's file written; inOrder: on the thread that finishes images,
    // waiting for any other thread that writes the same file.
    Outcome Write(const ImageEntry& image, const std::vector<Keyword>& wanted, bool inOrder) const;
    Outcome Update(const ImageEntry& image, const std::vector<Keyword>& wanted, bool inOrder) const;

    const RuleKeywords& _keywords;
    const std::vector<ImageEntry>& _imageList;
    EmbeddedOptions _options;
    KeywordMerge _merge;
    std::vector<bool> _inOrder;     // per image: another image of the run may lead to the same file
    mutable FileClaims _claims;     // the files being written
    std::size_t _images = 0;
    std::size_t _changed = 0;
    std::size_t _unchanged = 0;
    std::size_t _skipped = 0;
    std::size_t _errors = 0;
};
