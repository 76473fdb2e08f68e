#include <cstdio>

#include "commands.h"
#include "plugin/attribute_result.h"
#include "tool/imageinfo/image_list.h"
#include "tool/output/run_report.h"
#include "tool/parallel/ordered_run.h"
#include "tool/rules/rule_file.h"
#include "tool/sidecar/sidecar_run.h"
#include "tool/text/text_converter.h"

int RunTag(const CommandLine& line) {
    if (line.operands.size() < 2) throw UsageError("tag needs a rule file and at least one image or folder");
    TextConverter names(line.codePage);
    const ConditionList fileRules = LoadRuleFile(line.operands[0]).rules;

    RunReport report;
    const std::vector<std::string> paths(line.operands.begin() + 1, line.operands.end());
    const std::vector<ImageEntry> images = CollectImages(paths, report);
    report.SetTotal(images.size());

    if (line.sidecars.write) {
        SidecarRun sidecars(fileRules, names, line.sidecars, images, stdout);
        RunInOrder(
            images.size(), line.jobs,
            [&](std::size_t i) { return sidecars.Work(i, SizeOf(images[i], line.storedSize)); },
            [&](std::size_t i, SidecarRun::Outcome outcome) {
                sidecars.Finish(i, outcome, report);
                report.Step();
            });
        report.Finish();
        sidecars.End();
        return report.AnyFailed() ? 1 : 0;
    }

    const ConditionList rules = WithUtf8Texts(fileRules, names);
    TagWriter writer(stdout, line.format);
    writer.Begin();
    RunInOrder(
        images.size(), line.jobs, [&](std::size_t i) { return SizeOf(images[i], line.storedSize); },
        [&](std::size_t i, const ImageSizeResult& read) {
            if (read.size) {
                AttributeResult attributes;
                CollectAttributes(rules, read.size->width, read.size->height, attributes);
                writer.Image(images[i].name, *read.size, attributes);
            } else {
                report.Failed(images[i].name, read.error);
            }
            report.Step();
        });
    writer.End();
    report.Finish();
    return report.AnyFailed() ? 1 : 0;
}
