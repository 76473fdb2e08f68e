#include "commands.h"
#include "tool/platform/standard_output.h"
#include "tool/rules/rule_file_change.h"
#include "tool/rules/rule_listing.h"

namespace {

int SetEnabled(const CommandLine& line, bool enabled) {
    if (line.operands.size() < 2) throw UsageError(line.command + " needs a rule file and the positions of rules");
    RuleFileChange change(line.operands[0]);
    const std::vector<std::size_t> positions =
        change.Positions(std::vector<std::string>(line.operands.begin() + 1, line.operands.end()));
    for (const std::size_t i : positions) change.rules[i]._bEnable = enabled;
    change.Save();
    WriteOutput(ChangeReport(ToConditionList(change.rules), positions, line.codePage));
    return 0;
}

}  // namespace

int RunEnable(const CommandLine& line) { return SetEnabled(line, true); }

int RunDisable(const CommandLine& line) { return SetEnabled(line, false); }
