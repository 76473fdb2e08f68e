#include "embedded_run.h"

#include <exception>
#include <optional>
#include <utility>
#include <system_error>

#include "formats.h"
#include "image_file.h"
#include "keyword_update.h"
#include "tool/output/run_report.h"
#include "tool/parallel/path_repeats.h"
#include "tool/platform/standard_output.h"

namespace {

EmbeddedRun::Outcome Result(EmbeddedRun::Outcome::Kind kind, std::string text) {
    EmbeddedRun::Outcome outcome;
    outcome.kind = kind;
    outcome.text = std::move(text);
    return outcome;
}

// The file that an image's name leads to: a link is taken by the path of its
// file, which costs a look at each link, and files that are not links none.
std::optional<std::filesystem::path> FileOf(const ImageEntry& image) {
    if (image.givenSize) return std::nullopt;
    std::error_code error;
    if (image.link) {
        std::filesystem::path file = std::filesystem::canonical(image.file, error);
        if (!error) return file;
    }
    return image.file;
}

// Per image: another image of the run may lead to the same file.
std::vector<bool> MayShareFiles(const std::vector<ImageEntry>& images) {
    std::vector<std::optional<std::filesystem::path>> files;
    for (const ImageEntry& image : images) files.push_back(FileOf(image));
    return MayRepeat(files);
}

}  // namespace

EmbeddedRun::EmbeddedRun(const RuleKeywords& keywords, const EmbeddedOptions& options,
                         const std::vector<ImageEntry>& images)
    : _keywords(keywords),
      _imageList(images),
      _options(options),
      _merge(keywords.Known(), options.removeStale || options.untag),
      _inOrder(MayShareFiles(images)) {}

void EmbeddedRun::Folders(std::vector<std::filesystem::path>& folders) const {
    for (const ImageEntry& image : _imageList)
        if (const std::optional<std::filesystem::path> file = FileOf(image)) folders.push_back(file->parent_path());
}

EmbeddedRun::Outcome EmbeddedRun::Work(std::size_t image, const ImageSizeResult& read) const {
    using Kind = Outcome::Kind;
    const ImageEntry& entry = _imageList[image];
    if (entry.givenSize) return Result(Kind::Failed, "a size has no file to write into");
    std::vector<Keyword> wanted;
    if (!_options.untag) {
        if (!read.size) return Result(Kind::Failed, read.error);
        std::string reason;
        if (!_keywords.Of(*read.size, wanted, reason)) return Result(Kind::Failed, reason + "; nothing is written into it");
    }
    if (_inOrder[image]) {
        Outcome outcome = Result(Kind::InOrder, "");
        outcome.keywords = std::move(wanted);
        return outcome;
    }
    return Write(entry, wanted, false);
}

EmbeddedRun::Outcome EmbeddedRun::Write(const ImageEntry& image, const std::vector<Keyword>& wanted,
                                        bool inOrder) const {
    try {
        return Update(image, wanted, inOrder);
    } catch (const std::exception& e) {
        return Result(Outcome::Kind::Failed, std::string(e.what()) + "; left as it was");
    }
}

EmbeddedRun::Outcome EmbeddedRun::Update(const ImageEntry& image, const std::vector<Keyword>& wanted,
                                         bool inOrder) const {
    using Kind = Outcome::Kind;
    ImageFile file(image.file);
    // Claimed before it is opened: another thread's rename puts a new file in place of the one opened.
    FileClaims::Claim claim = inOrder ? _claims.Wait(file.Place()) : _claims.TryClaim(file.Place());
    if (!claim.Held()) {
        Outcome outcome = Result(Kind::InOrder, "");
        outcome.keywords = wanted;
        return outcome;
    }
    const auto skipped = [&](const EmbeddedFormat& format, const std::string& reason = "") {
        return Result(Kind::Skipped, "skipped  " + image.name + "  (" + format.name + ": " + reason +
                                         (reason.empty() ? "" : "; ") + "its keywords belong in a sidecar, --write-xmp)");
    };
    file.Open();
    // A link's file by its own name, the name it has in the other programs that read it.
    EmbeddedFormat format = FormatOf(file.Head(kFormatHead), file.Target());
    if (!format.container) return skipped(format);
    const std::string bytes = file.ReadAll();
    format = ConfirmFormat(format, bytes);
    if (!format.container) return skipped(format);
    EmbeddedChange change;
    try {
        change = UpdateKeywords(format, bytes, _merge, wanted);
    } catch (const NotWritten& e) {
        return skipped(format, e.what());
    }
    if (!change.changed) return Result(Kind::Unchanged, "unchanged  " + image.name);
    if (_options.dryRun)
        file.CheckWritable();
    else
        file.Replace(change.file, _options.keepTime);
    std::string line = (_options.dryRun ? "would change  " : "changed  ") + image.name;
    for (const std::string& keyword : change.added) line += "  +" + keyword;
    for (const std::string& keyword : change.removed) line += "  -" + keyword;
    if (!change.xmpOnly.empty()) {
        line += "  (in XMP only, too long for IPTC:";
        for (const std::string& keyword : change.xmpOnly) line += " " + keyword;
        line += ")";
    }
    return Result(Kind::Changed, line);
}

void EmbeddedRun::Finish(std::size_t image, Outcome& outcome, RunReport& report) {
    const ImageEntry& entry = _imageList[image];
    ++_images;
    if (outcome.kind == Outcome::Kind::InOrder) outcome = Write(entry, outcome.keywords, true);
    switch (outcome.kind) {
    case Outcome::Kind::Failed:
        ++_errors;
        report.Failed(entry.name, outcome.text);
        return;
    case Outcome::Kind::Changed: ++_changed; break;
    case Outcome::Kind::Unchanged: ++_unchanged; break;
    case Outcome::Kind::Skipped: ++_skipped; break;
    case Outcome::Kind::InOrder: break;
    }
    WriteOutput(outcome.text + "\n");
}

void EmbeddedRun::End(const RunReport& report) {
    std::string line = Counted(_images, "image", "images") + " read; in the files: " + std::to_string(_changed) +
                       (_options.dryRun ? " to change, " : " changed, ") + std::to_string(_unchanged) +
                       " unchanged, " + std::to_string(_skipped) + " skipped; " + Counted(_errors, "error", "errors");
    if (_options.dryRun) line += "; dry run, nothing written";
    WriteOutput(line + report.Unread() + "\n");
}
