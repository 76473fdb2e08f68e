#include "sidecar_run.h"

#include <exception>

#include "sidecar_error.h"
#include "sidecar_file.h"
#include "tool/output/run_report.h"

namespace {

std::string Counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

SidecarRun::SidecarRun(const RuleKeywords& keywords, const SidecarOptions& options, std::FILE* out)
    : _keywords(keywords),
      _options(options),
      _out(out),
      _merge(keywords.Known(), options.removeStale || options.untag) {}

void SidecarRun::Image(const ImageEntry& image, const ImageSizeResult& read, RunReport& report) {
    ++_images;
    const auto fail = [&](const std::string& subject, const std::string& reason) {
        report.Failed(subject, reason);
        ++_errors;
    };
    if (image.givenSize) return fail(image.name, "a size has no sidecar");
    std::vector<Keyword> keywords;
    if (!_options.untag) {
        if (!read.size) return fail(image.name, read.error);
        std::string reason;
        if (!_keywords.Of(*read.size, keywords, reason)) return fail(image.name, reason + "; its sidecar is not written");
    }

    const std::filesystem::path sidecar = SidecarPath(image.file, _options.name);
    const std::string shown = SidecarPath(image.name, _options.name).string();
    const auto owner = _owners.emplace(sidecar.lexically_normal().string(), image.file.lexically_normal().string());
    if (!owner.second && owner.first->second != image.file.lexically_normal().string())
        return fail(shown, "is also the sidecar of " + owner.first->second + "; not written twice");

    try {
        const std::optional<SidecarContents> existing = ReadSidecar(sidecar);
        const MergeResult merged =
            _merge.Merge(existing ? std::optional<std::string>(existing->text) : std::nullopt, keywords);
        if (!merged.changed) {
            ++_unchanged;
            return Write("unchanged  " + shown + (existing ? "" : "  (no keywords, no sidecar)"));
        }
        std::optional<mode_t> mode;
        if (existing) mode = existing->mode;
        if (!_options.dryRun) WriteSidecar(sidecar, merged.packet, mode);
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
