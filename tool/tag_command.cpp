#include <cstdio>
#include <optional>

#include "commands.h"
#include "image_list.h"
#include "imageinfo/image_header.h"
#include "plugin/attribute_result.h"
#include "rule_file.h"
#include "run_report.h"
#include "text_converter.h"

int RunTag(const CommandLine& line) {
    if (line.operands.size() < 2) throw UsageError("tag needs a rule file and at least one image or folder");
    TextConverter names(line.codePage);
    const ConditionList rules = WithUtf8Texts(LoadRuleFile(line.operands[0]).rules, names);

    RunReport report;
    const std::vector<std::string> paths(line.operands.begin() + 1, line.operands.end());
    const std::vector<ImageEntry> images = CollectImages(paths, report);
    report.SetTotal(images.size());

    TagWriter writer(stdout, line.format);
    writer.Begin();
    for (const ImageEntry& image : images) {
        std::optional<ImageSize> size = image.givenSize;
        if (!size) {
            const ImageHeaderResult read = ReadImageHeader(image.file);
            if (read.header)
                size = line.storedSize ? read.header->stored : ShownSize(*read.header);
            else
                report.Failed(image.name, read.error);
        }
        if (size) {
            AttributeResult attributes;
            CollectAttributes(rules, size->width, size->height, attributes);
            writer.Image(image.name, *size, attributes);
        }
        report.Step();
    }
    writer.End();
    report.Finish();
    return report.AnyFailed() ? 1 : 0;
}
