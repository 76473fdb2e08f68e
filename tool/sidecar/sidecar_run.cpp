#include "sidecar_run.h"

#include <algorithm>
#include <exception>
#include <set>
#include <system_error>

#include "sidecar_error.h"
#include "sidecar_file.h"
#include "tool/output/run_report.h"
#include "tool/platform/files.h"
#include "tool/platform/platform.h"
#include "tool/platform/standard_output.h"
#include "tool/text/text_converter.h"

namespace {

// Per image: an image later in the run has the same sidecar.
std::vector<bool> SharedWithLater(const std::vector<ImageEntry>& images, SidecarName form, const PathKeys& keys) {
    std::vector<bool> shared(images.size(), false);
    std::set<std::string> later;
    for (std::size_t i = images.size(); i-- > 0;)
        if (!images[i].givenSize) shared[i] = !later.insert(keys.Of(SidecarPath(images[i].file, form))).second;
    return shared;
}

// Per image: another image of the run may have the same sidecar.
std::vector<bool> MayShareSidecars(const std::vector<ImageEntry>& images, SidecarName form) {
    std::vector<std::optional<std::filesystem::path>> sidecars;
    for (const ImageEntry& image : images)
        sidecars.push_back(image.givenSize ? std::nullopt : std::optional(SidecarPath(image.file, form)));
    return MayRepeat(sidecars);
}

SidecarRun::Outcome Failure(const std::string& subject, const std::string& reason) {
    SidecarRun::Outcome outcome;
    outcome.subject = subject;
    outcome.text = reason;
    return outcome;
}

}  // namespace

SidecarRun::SidecarRun(const RuleKeywords& keywords, const SidecarOptions& options,
                       const std::vector<ImageEntry>& images)
    : _keywords(keywords),
      _imageList(images),
      _options(options),
      _merge(keywords.Known(), options.removeStale || options.untag),
      _adding(keywords.Known(), false),
      _inOrder(MayShareSidecars(images, options.name)),
      _sharedWithLater(SharedWithLater(images, options.name, _keys)) {}

void SidecarRun::Folders(std::vector<std::filesystem::path>& folders) const {
    for (const ImageEntry& image : _imageList)
        if (!image.givenSize) folders.push_back(SidecarPath(image.file, _options.name).parent_path());
}

SidecarRun::Outcome SidecarRun::Work(std::size_t image, const ImageSizeResult& read) const {
    const ImageEntry& entry = _imageList[image];
    if (entry.givenSize) return Failure(entry.name, "a size has no sidecar");
    Outcome outcome;
    if (!_options.untag) {
        if (!read.size) return Failure(entry.name, read.error);
        std::string reason;
        if (!_keywords.Of(*read.size, outcome.keywords, reason))
            return Failure(entry.name, reason + "; its sidecar is not written");
    }
    if (_inOrder[image]) {
        outcome.kind = Outcome::Kind::InOrder;
        return outcome;
    }
    return Merge(entry, outcome.keywords, _merge);
}

SidecarRun::Outcome SidecarRun::Merge(const ImageEntry& image, const std::vector<Keyword>& keywords,
                                      const KeywordMerge& merge) const {
    const std::filesystem::path sidecar = SidecarPath(image.file, _options.name);
    const std::string shown = DisplayPath(sidecar);
    try {
        // A linked sidecar is written and removed where the link leads, and the link stays.
        const WholeFile read = ReadWholeFile(sidecar);
        const bool existing = read.bytes.has_value();
        const MergeResult merged = merge.Merge(read.bytes, keywords);
        Outcome outcome;
        if (!merged.changed) {
            outcome.kind = Outcome::Kind::Unchanged;
            outcome.text = "unchanged  " + shown + (existing ? "" : "  (no keywords, no sidecar)");
            return outcome;
        }
        if (merged.nothingLeft) {
            if (!_options.dryRun) RemoveFile(read.file);
            outcome.kind = Outcome::Kind::Removed;
            outcome.text = _options.dryRun ? "would remove  " : "removed  ";
        } else {
            std::optional<std::filesystem::perms> permissions;
            if (existing) permissions = read.permissions;
            if (!_options.dryRun) ReplaceWholeFile(read.file, merged.packet, permissions);
            outcome.kind = existing ? Outcome::Kind::Changed : Outcome::Kind::Created;
            outcome.text = _options.dryRun ? (existing ? "would change  " : "would create  ")
                                           : (existing ? "changed  " : "created  ");
        }
        outcome.text += shown;
        for (const std::string& keyword : merged.added) outcome.text += "  +" + keyword;
        for (const std::string& keyword : merged.removed) outcome.text += "  -" + keyword;
        return outcome;
    } catch (const std::exception& e) {
        return Failure(shown, e.what());
    }
}

void SidecarRun::Finish(std::size_t image, Outcome& outcome, RunReport& report) {
    ++_images;
    if (outcome.kind == Outcome::Kind::InOrder) {
        // Each image adds its keywords to those of the images before it. Stale
        // keywords are left to the last: it takes out those that none gets.
        const ImageEntry& entry = _imageList[image];
        std::vector<Keyword>& given = _shared[_keys.Of(SidecarPath(entry.file, _options.name))];
        for (Keyword& keyword : outcome.keywords) {
            const auto same = [&](const Keyword& k) { return k.hierarchical == keyword.hierarchical; };
            if (std::none_of(given.begin(), given.end(), same)) given.push_back(std::move(keyword));
        }
        outcome = Merge(entry, given, _sharedWithLater[image] && !_options.untag ? _adding : _merge);
    }
    switch (outcome.kind) {
    case Outcome::Kind::Failed:
        report.Failed(outcome.subject, outcome.text);
        ++_errors;
        return;
    case Outcome::Kind::Unchanged: ++_unchanged; break;
    case Outcome::Kind::Created: ++_created; break;
    case Outcome::Kind::Changed: ++_changed; break;
    case Outcome::Kind::Removed: ++_removed; break;
    case Outcome::Kind::InOrder: break;
    }
    WriteOutput(outcome.text + "\n");
}

void SidecarRun::End(const RunReport& report) {
    std::string line = Counted(_images, "image", "images") + " read; sidecars: " + std::to_string(_created) +
                       (_options.dryRun ? " to create, " : " created, ") + std::to_string(_changed) +
                       (_options.dryRun ? " to change, " : " changed, ") + std::to_string(_removed) +
                       (_options.dryRun ? " to remove, " : " removed, ") + std::to_string(_unchanged) +
                       " unchanged; " + Counted(_errors, "error", "errors");
    if (_options.dryRun) line += "; dry run, nothing written";
    WriteOutput(line + report.Unread() + "\n");
}
