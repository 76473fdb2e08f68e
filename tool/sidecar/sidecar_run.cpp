#include "sidecar_run.h"

#include <exception>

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

}  // namespace

SidecarRun::SidecarRun(const ConditionList& rules, TextConverter& converter, const SidecarOptions& options,
                       std::FILE* out)
    : _rules(rules),
      _converter(converter),
      _options(options),
      _out(out),
      _merge(KnownKeywords(rules, converter), options.removeStale) {}

bool SidecarRun::Keywords(ImageSize size, std::vector<Keyword>& keywords, std::string& reason) const {
    AttributeResult attributes;
    CollectAttributes(_rules, size.width, size.height, attributes);
    for (std::size_t i = 0; i < attributes.Size(); ++i) {
        const auto category = _converter.ToUtf8Exactly(attributes.CatPath(i));
        const auto name = _converter.ToUtf8Exactly(attributes.AttName(i));
        if (!category || !name) {
            reason = "the attribute \"" + _converter.ToUtf8(attributes.AttName(i)) + "\" [" +
                     _converter.ToUtf8(attributes.CatPath(i)) +
                     "] does not convert from the rule file's code page; its sidecar is not written";
            return false;
        }
        if (const auto keyword = AttributeKeyword(*category, *name)) keywords.push_back(*keyword);
    }
    return true;
}

void SidecarRun::Image(const ImageEntry& image, const ImageSizeResult& read, RunReport& report) {
    ++_images;
    const auto fail = [&](const std::string& subject, const std::string& reason) {
        report.Failed(subject, reason);
        ++_errors;
    };
    if (image.givenSize) return fail(image.name, "a size has no sidecar");
    if (!read.size) return fail(image.name, read.error);
    std::vector<Keyword> keywords;
    std::string reason;
    if (!Keywords(*read.size, keywords, reason)) return fail(image.name, reason);

    const std::filesystem::path sidecar = SidecarPath(image.file, _options.name);
    const std::string shown = DisplayPath(sidecar);
    const std::string imageKey = image.file.lexically_normal().string();
    const auto owner = _owners.emplace(sidecar.lexically_normal().string(), std::make_pair(imageKey, image.name));
    if (!owner.second && owner.first->second.first != imageKey)
        return fail(shown, "is also the sidecar of " + owner.first->second.second + "; not written twice");

    try {
        const std::optional<WholeFile> existing = ReadWholeFile(sidecar);
        const MergeResult merged =
            _merge.Merge(existing ? std::optional<std::string>(existing->bytes) : std::nullopt, keywords);
        if (!merged.changed) {
            ++_unchanged;
            return Write("unchanged  " + shown + (existing ? "" : "  (no keywords, no sidecar)"));
        }
        std::optional<std::filesystem::perms> permissions;
        if (existing) permissions = existing->permissions;
        if (!_options.dryRun) ReplaceWholeFile(sidecar, merged.packet, permissions);
        ++(existing ? _changed : _created);
        std::string line = _options.dryRun ? (existing ? "would change  " : "would create  ")
                                           : (existing ? "changed  " : "created  ");
        line += shown;
        for (const std::string& keyword : merged.added) line += "  +" + keyword;
        for (const std::string& keyword : merged.removed) line += "  -" + keyword;
        Write(line);
    } catch (const std::exception& e) {
        fail(shown, e.what());
    }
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
