#include "embedded_run.h"

#include <exception>

#include "formats.h"
#include "image_file.h"
#include "keyword_update.h"
#include "tool/imageinfo/exiv2_setup.h"
#include "tool/output/run_report.h"

namespace {

std::string Counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

EmbeddedOutcome Outcome(EmbeddedOutcome::Kind kind, std::string text) { return {kind, std::move(text)}; }

}  // namespace

EmbeddedRun::EmbeddedRun(const RuleKeywords& keywords, const EmbeddedOptions& options, std::FILE* out)
    : _keywords(keywords), _options(options), _out(out), _merge(keywords.Known(), options.removeStale || options.untag) {
    PrepareExiv2();
}

EmbeddedOutcome EmbeddedRun::Process(const ImageEntry& image, const ImageSizeResult& read) const {
    using Kind = EmbeddedOutcome::Kind;
    if (image.givenSize) return Outcome(Kind::Failed, "a size has no file to write into");
    std::vector<Keyword> wanted;
    if (!_options.untag) {
        if (!read.size) return Outcome(Kind::Failed, read.error);
        std::string reason;
        if (!_keywords.Of(*read.size, wanted, reason)) return Outcome(Kind::Failed, reason + "; nothing is written into it");
    }
    try {
        return Write(image, wanted);
    } catch (const std::exception& e) {
        return Outcome(Kind::Failed, std::string(e.what()) + "; left as it was");
    }
}

EmbeddedOutcome EmbeddedRun::Write(const ImageEntry& image, const std::vector<Keyword>& wanted) const {
    using Kind = EmbeddedOutcome::Kind;
    ImageFile file(image.file);
    const EmbeddedFormat format = FormatOf(file.Head(kFormatHead));
    if (!format.container)
        return Outcome(Kind::Skipped, "skipped  " + image.name + "  (" + format.name +
                                          ": its keywords belong in a sidecar, --write-xmp)");
    const EmbeddedChange change = UpdateKeywords(format, file.ReadAll(), _merge, wanted);
    if (!change.changed) return Outcome(Kind::Unchanged, "unchanged  " + image.name);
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
    return Outcome(Kind::Changed, line);
}

void EmbeddedRun::Report(const ImageEntry& image, const EmbeddedOutcome& outcome, RunReport& report) {
    ++_images;
    switch (outcome.kind) {
    case EmbeddedOutcome::Kind::Failed:
        ++_errors;
        report.Failed(image.name, outcome.text);
        return;
    case EmbeddedOutcome::Kind::Changed: ++_changed; break;
    case EmbeddedOutcome::Kind::Unchanged: ++_unchanged; break;
    case EmbeddedOutcome::Kind::Skipped: ++_skipped; break;
    }
    std::fputs(outcome.text.c_str(), _out);
    std::fputc('\n', _out);
}

void EmbeddedRun::End() {
    std::string line = Counted(_images, "image", "images") + " read; in the files: " + std::to_string(_changed) +
                       (_options.dryRun ? " to change, " : " changed, ") + std::to_string(_unchanged) +
                       " unchanged, " + std::to_string(_skipped) + " skipped; " + Counted(_errors, "error", "errors");
    if (_options.dryRun) line += "; dry run, nothing written";
    std::fputs(line.c_str(), _out);
    std::fputc('\n', _out);
}
