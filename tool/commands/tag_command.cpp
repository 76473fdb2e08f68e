#include <optional>

#include "commands.h"
#include "plugin/attribute_result.h"
#include "tool/imageinfo/image_list.h"
#include "tool/output/left_temporaries.h"
#include "tool/output/run_report.h"
#include "tool/parallel/ordered_run.h"
#include "tool/embedded/embedded_run.h"
#include "tool/platform/standard_output.h"
#include "tool/rules/rule_file.h"
#include "tool/sidecar/sidecar_run.h"
#include "tool/text/text_converter.h"

namespace {

// tag and untag with --write-xmp and --write-embedded: each image's keywords
// into each target asked for, the image's size read once.
int WriteKeywords(const CommandLine& line, const ConditionList& fileRules, TextConverter& names,
                  const std::vector<ImageEntry>& images, RunReport& report) {
    const RuleKeywords keywords(fileRules, names);
    std::optional<SidecarRun> sidecars;
    std::optional<EmbeddedRun> embedded;
    if (line.sidecars.write) sidecars.emplace(keywords, line.sidecars, images);
    if (line.embedded.write) embedded.emplace(keywords, line.embedded, images);
    // The lines are the log of what was written: each goes out as it comes.
    WriteAtOnce();
    std::vector<std::filesystem::path> folders;
    if (sidecars) sidecars->Folders(folders);
    if (embedded) embedded->Folders(folders);
    RemoveLeftTemporaries(folders, line.sidecars.dryRun, report);
    const bool untag = line.command == "untag";
    // Each thread holds a whole image file, twice, while it writes it: more
    // threads than cores would not make a disk faster, only memory fuller.
    Jobs jobs = line.jobs;
    if (embedded) jobs.growWhenWaiting = false;
    struct Written {
        std::optional<SidecarRun::Outcome> sidecar;
        std::optional<EmbeddedRun::Outcome> file;
    };
    RunInOrder(
        images.size(), jobs,
        [&](std::size_t i) {
            // untag takes out every keyword of the rules, whatever the image's size.
            const ImageSizeResult read = untag ? ImageSizeResult() : SizeOf(images[i], line.storedSize);
            Written written;
            if (sidecars) written.sidecar = sidecars->Work(i, read);
            if (embedded) written.file = embedded->Work(i, read);
            return written;
        },
        [&](std::size_t i, Written written) {
            if (sidecars) sidecars->Finish(i, *written.sidecar, report);
            if (embedded) embedded->Finish(i, *written.file, report);
            report.Step();
        },
        [&] { return report.Stopping(); });
    if (sidecars) sidecars->End(report);
    if (embedded) embedded->End(report);
    return report.End();
}

}  // namespace

int RunTag(const CommandLine& line) {
    if (line.operands.size() < (line.images.filesFrom ? 1 : 2))
        throw UsageError(line.command + " needs a rule file and at least one image or folder");
    TextConverter names(line.codePage);
    const ConditionList fileRules = LoadRuleFile(line.operands[0]).rules;

    RunReport report;
    const std::vector<std::string> paths(line.operands.begin() + 1, line.operands.end());
    const std::vector<ImageEntry> images = CollectImages(paths, line.images, report);
    report.Begin(images.size());

    if (line.sidecars.write || line.embedded.write) return WriteKeywords(line, fileRules, names, images, report);

    const ConditionList rules = WithUtf8Texts(fileRules, names);
    TagWriter writer(line.format);
    writer.Begin();
    RunInOrder(
        images.size(), line.jobs, [&](std::size_t i) { return SizeOf(images[i], line.storedSize); },
        [&](std::size_t i, const ImageSizeResult& read) {
            if (read.size) {
                AttributeResult attributes;
                CollectAttributes(rules, read.size->width, read.size->height, attributes);
                writer.Image(images[i].name, RawName(images[i]), *read.size, attributes);
            } else {
                report.Failed(images[i].name, read.error);
            }
            report.Step();
        },
        [&] { return report.Stopping(); });
    writer.End();
    return report.End();
}
