#include "sidecar_run.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <system_error>

#include "plugin/attribute_result.h"
#include "sidecar_error.h"
#include "sidecar_file.h"
#include "tool/output/run_report.h"
#include "tool/platform/files.h"
#include "tool/platform/platform.h"
#include "tool/text/text_converter.h"

namespace {

// Every keyword the rules can give, whether enabled or not: a rule switched
// off still wrote its keyword before. Texts that do not convert give none.
std::vector<Keyword> KnownKeywords(const ConditionList& rules, TextConverter& converter) {
    std::vector<Keyword> known;
    for (const Condition& rule : rules) {
        const auto category = converter.ToUtf8Exactly(rule._catName.str());
        const auto name = converter.ToUtf8Exactly(rule._attName.str());
        if (!category || !name) continue;
        if (const auto keyword = AttributeKeyword(*category, *name)) known.push_back(*keyword);
    }
    return known;
}

std::string Counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The images whose sidecar some other image of the list may share: those whose
// sidecar paths, made absolute and lower case, hash alike. A false match only
// costs the image its turn in order.
std::vector<bool> MayShareSidecars(const std::vector<ImageEntry>& images, SidecarName form) {
    std::error_code ignored;
    const std::filesystem::path current = std::filesystem::current_path(ignored);
    std::vector<std::pair<std::size_t, std::size_t>> hashes;  // hash, image
    for (std::size_t i = 0; i < images.size(); ++i) {
        if (images[i].givenSize) continue;
        using Text = std::filesystem::path::string_type;
        Text key = (current / SidecarPath(images[i].file, form)).lexically_normal().native();
        for (auto& c : key)
            if (c >= 'A' && c <= 'Z') c = static_cast<Text::value_type>(c - 'A' + 'a');
        hashes.emplace_back(std::hash<Text>()(key), i);
    }
    std::sort(hashes.begin(), hashes.end());
    std::vector<bool> shared(images.size(), false);
    for (std::size_t i = 1; i < hashes.size(); ++i) {
        if (hashes[i].first != hashes[i - 1].first) continue;
        shared[hashes[i - 1].second] = true;
        shared[hashes[i].second] = true;
    }
    return shared;
}

SidecarRun::Outcome Failure(const std::string& subject, const std::string& reason) {
    SidecarRun::Outcome outcome;
    outcome.subject = subject;
    outcome.text = reason;
    return outcome;
}

}  // namespace

SidecarRun::SidecarRun(const ConditionList& rules, TextConverter& converter, const SidecarOptions& options,
                       const std::vector<ImageEntry>& images, std::FILE* out)
    : _rules(rules),
      _imageList(images),
      _options(options),
      _out(out),
      _merge(KnownKeywords(rules, converter), options.removeStale),
      _inOrder(MayShareSidecars(images, options.name)) {
    for (const Condition& rule : rules) {
        const std::pair<std::string, std::string> key(rule._catName.str(), rule._attName.str());
        const auto category = converter.ToUtf8Exactly(key.first);
        const auto name = converter.ToUtf8Exactly(key.second);
        RuleTexts texts;
        if (category && name)
            texts.keyword = AttributeKeyword(*category, *name);
        else
            texts.failure = "the attribute \"" + converter.ToUtf8(key.second) + "\" [" + converter.ToUtf8(key.first) +
                            "] does not convert from the rule file's code page; its sidecar is not written";
        _texts.emplace(key, texts);
    }
}

bool SidecarRun::Keywords(ImageSize size, std::vector<Keyword>& keywords, std::string& reason) const {
    AttributeResult attributes;
    CollectAttributes(_rules, size.width, size.height, attributes);
    for (std::size_t i = 0; i < attributes.Size(); ++i) {
        const RuleTexts& texts = _texts.at({attributes.CatPath(i), attributes.AttName(i)});
        if (!texts.failure.empty()) {
            reason = texts.failure;
            return false;
        }
        if (texts.keyword) keywords.push_back(*texts.keyword);
    }
    return true;
}

SidecarRun::Outcome SidecarRun::Work(std::size_t image, const ImageSizeResult& read) const {
    const ImageEntry& entry = _imageList[image];
    if (entry.givenSize) return Failure(entry.name, "a size has no sidecar");
    if (!read.size) return Failure(entry.name, read.error);
    Outcome outcome;
    std::string reason;
    if (!Keywords(*read.size, outcome.keywords, reason)) return Failure(entry.name, reason);
    if (_inOrder[image]) {
        outcome.kind = Outcome::Kind::InOrder;
        return outcome;
    }
    return Merge(entry, outcome.keywords);
}

SidecarRun::Outcome SidecarRun::Merge(const ImageEntry& image, const std::vector<Keyword>& keywords) const {
    const std::filesystem::path sidecar = SidecarPath(image.file, _options.name);
    const std::string shown = DisplayPath(sidecar);
    try {
        const std::optional<WholeFile> existing = ReadWholeFile(sidecar);
        const MergeResult merged =
            _merge.Merge(existing ? std::optional<std::string>(existing->bytes) : std::nullopt, keywords);
        Outcome outcome;
        if (!merged.changed) {
            outcome.kind = Outcome::Kind::Unchanged;
            outcome.text = "unchanged  " + shown + (existing ? "" : "  (no keywords, no sidecar)");
            return outcome;
        }
        std::optional<std::filesystem::perms> permissions;
        if (existing) permissions = existing->permissions;
        if (!_options.dryRun) ReplaceWholeFile(sidecar, merged.packet, permissions);
        outcome.kind = existing ? Outcome::Kind::Changed : Outcome::Kind::Created;
        outcome.text = _options.dryRun ? (existing ? "would change  " : "would create  ")
                                       : (existing ? "changed  " : "created  ");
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
        const ImageEntry& entry = _imageList[image];
        const std::filesystem::path sidecar = SidecarPath(entry.file, _options.name);
        const std::filesystem::path::string_type file = entry.file.lexically_normal().native();
        const auto owner = _owners.emplace(sidecar.lexically_normal().native(), std::make_pair(file, entry.name));
        if (!owner.second && owner.first->second.first != file)
            outcome = Failure(DisplayPath(sidecar),
                              "is also the sidecar of " + owner.first->second.second + "; not written twice");
        else
            outcome = Merge(entry, outcome.keywords);
    }
    switch (outcome.kind) {
    case Outcome::Kind::Failed:
        report.Failed(outcome.subject, outcome.text);
        ++_errors;
        return;
    case Outcome::Kind::Unchanged: ++_unchanged; break;
    case Outcome::Kind::Created: ++_created; break;
    case Outcome::Kind::Changed: ++_changed; break;
    case Outcome::Kind::InOrder: break;
    }
    Write(outcome.text);
}

void SidecarRun::End() {
    std::string line = Counted(_images, "image", "images") + " read; sidecars: " + std::to_string(_created) +
                       (_options.dryRun ? " to create, " : " created, ") + std::to_string(_changed) +
                       (_options.dryRun ? " to change, " : " changed, ") + std::to_string(_unchanged) +
                       " unchanged; " + Counted(_errors, "error", "errors");
    if (_options.dryRun) line += "; dry run, nothing written";
    Write(line);
}

void SidecarRun::Write(const std::string& line) {
    std::fputs(line.c_str(), _out);
    std::fputc('\n', _out);
}
