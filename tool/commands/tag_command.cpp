#include <cstdio>

#include "commands.h"
#include "plugin/attribute_result.h"
#include "tool/imageinfo/image_list.h"
#include "tool/output/run_report.h"
#include "tool/rules/rule_file.h"
#include "tool/text/text_converter.h"

#if !defined(_WIN32)
#include "tool/sidecar/sidecar_run.h"
#endif

int RunTag(const CommandLine& line) {
    if (line.operands.size() < 2) throw UsageError("tag needs a rule file and at least one image or folder");
    TextConverter names(line.codePage);
    const ConditionList fileRules = LoadRuleFile(line.operands[0]).rules;

    RunReport report;
    const std::vector<std::string> paths(line.operands.begin() + 1, line.operands.end());
    const std::vector<ImageEntry> images = CollectImages(paths, report);
    report.SetTotal(images.size());

#if !defined(_WIN32)
    if (line.sidecars.write) {
        const RuleKeywords keywords(fileRules, names);
        SidecarRun sidecars(keywords, line.sidecars, stdout);
        for (const ImageEntry& image : images) {
            sidecars.Image(image, SizeOf(image, line.storedSize), report);
            report.Step();
        }
        report.Finish();
        sidecars.End();
        return report.AnyFailed() ? 1 : 0;
    }
#endif

    const ConditionList rules = WithUtf8Texts(fileRules, names);
    TagWriter writer(stdout, line.format);
    writer.Begin();
    for (const ImageEntry& image : images) {
        const ImageSizeResult read = SizeOf(image, line.storedSize);
        if (read.size) {
            AttributeResult attributes;
            CollectAttributes(rules, read.size->width, read.size->height, attributes);
            writer.Image(image.name, *read.size, attributes);
        } else {
            report.Failed(image.name, read.error);
        }
        report.Step();
    }
    writer.End();
    report.Finish();
    return report.AnyFailed() ? 1 : 0;
}
