#include <numeric>

#include "commands.h"
#include "tool/platform/standard_output.h"
#include "tool/rules/rule_file.h"
#include "tool/rules/rule_listing.h"
#include "tool/text/text_converter.h"

int RunShow(const CommandLine& line) {
    if (line.operands.size() != 1) throw UsageError("show needs one rule file");
    if (line.format == OutputFormat::Csv) throw UsageError("show takes --format text or json");
    TextConverter names(line.codePage);
    TextConverter descriptions(932);
    const ConditionList rules = LoadRuleFile(line.operands[0]).rules;
    if (line.format == OutputFormat::Json) {
        WriteOutput(RulesJson(rules, names, descriptions));
        return 0;
    }
    std::vector<std::size_t> positions(rules.Size());
    std::iota(positions.begin(), positions.end(), std::size_t{0});
    WriteOutput(RuleTable(rules, positions, names, descriptions));
    return 0;
}
