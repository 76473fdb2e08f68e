#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <stdexcept>

#include "commands.h"
#include "tool/imageinfo/image_list.h"
#include "tool/output/run_report.h"
#include "tool/parallel/ordered_run.h"
#include "tool/platform/platform.h"
#include "tool/platform/standard_output.h"
#include "tool/rules/rule_file.h"
#include "tool/stats/stats_accumulator.h"
#include "tool/stats/stats_json.h"
#include "tool/stats/stats_svg.h"
#include "tool/stats/stats_text.h"
#include "tool/text/text_converter.h"

namespace {

constexpr std::size_t kUnmatchedListed = 10;

}  // namespace

int RunStats(const CommandLine& line) {
    if (line.operands.size() < (line.images.filesFrom ? 1 : 2))
        throw UsageError("stats needs a rule file and at least one image or folder");
    if (line.format == OutputFormat::Csv) throw UsageError("stats writes text or json, not csv");
    TextConverter names(line.codePage);
    const ConditionList rules = WithUtf8Texts(LoadRuleFile(line.operands[0]).rules, names);

    // "-": the picture on standard output, in place of the report.
    const bool svgOut = line.svgFile && *line.svgFile == "-";
    // Opened before the images are read, so that a long run does not end in
    // a file that cannot be written.
    std::ofstream svg;
    std::string svgName;
    if (line.svgFile && !svgOut) {
        const auto path = PathFromUtf8(*line.svgFile);
        svgName = DisplayPath(path);
        errno = 0;
        svg.open(path, std::ios::binary);
        if (!svg)
            throw std::runtime_error(svgName + ": cannot write the picture: " + std::strerror(errno ? errno : EACCES));
    }

    RunReport report;
    const std::vector<std::string> paths(line.operands.begin() + 1, line.operands.end());
    const std::vector<ImageEntry> images = CollectImages(paths, line.images, report);
    report.Begin(images.size());

    StatsAccumulator stats(rules, line.allUnmatched ? std::numeric_limits<std::size_t>::max() : kUnmatchedListed);
    RunInOrder(
        images.size(), line.jobs, [&](std::size_t i) { return SizeOf(images[i], line.storedSize); },
        [&](std::size_t i, const ImageSizeResult& read) {
            if (read.size) {
                stats.Add(images[i].name, RawName(images[i]), *read.size, read.kind);
            } else {
                report.Failed(images[i].name, read.error);
                stats.AddUnreadable();
            }
            report.Step();
        },
        [&] { return report.Stopping(); });

    // Interrupted, of the images read until then.
    const LibraryStats result = stats.Result();
    WriteOutput(svgOut ? StatsSvg(result) : line.format == OutputFormat::Json ? StatsJson(result) : StatsText(result));
    if (line.svgFile && !svgOut) {
        svg << StatsSvg(result);
        svg.close();
        if (!svg) throw std::runtime_error(svgName + ": cannot write the picture");
    }
    return report.End();
}
