#include "commands.h"
#include "tool/platform/standard_output.h"
#include "tool/rules/rule_file.h"
#include "tool/rules/rule_listing.h"
#include "tool/text/text_converter.h"

int RunCheck(const CommandLine& line) {
    if (line.operands.size() != 1) throw UsageError("check needs one rule file");
    TextConverter names(line.codePage);
    const ConditionList rules = LoadRuleFile(line.operands[0]).rules;

    std::size_t reported = 0;
    for (std::size_t i = 0; i < rules.Size(); ++i) {
        const std::string findings = FindingLines(rules, {i}, names);
        if (findings.empty()) continue;
        ++reported;
        WriteOutput(findings);
    }
    const std::string count = std::to_string(rules.Size());
    const std::string summary =
        reported == 0 ? "no problems in " + count + " rules" : std::to_string(reported) + " of " + count + " rules reported";
    WriteOutput(summary + "\n");
    return reported == 0 ? 0 : 1;
}
