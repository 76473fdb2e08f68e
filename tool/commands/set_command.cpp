#include "commands.h"
#include "tool/platform/standard_output.h"
#include "tool/rules/rule_file_change.h"
#include "tool/rules/rule_listing.h"
#include "tool/text/text_encoder.h"

int RunSet(const CommandLine& line) {
    if (line.operands.size() != 2) throw UsageError("set needs a rule file and the position of a rule");
    const RuleInput& input = line.rule;
    if (!input.name && !input.condition && !input.category && !input.tolerance)
        throw UsageError("set needs at least one of --name, --condition, --category and --tolerance");
    TextEncoder encoder(line.codePage);
    RuleFileChange change(line.operands[0]);
    const std::size_t position = change.Position(line.operands[1]);
    ApplyRuleInput(input, encoder, change.rules[position]);
    change.Save();
    WriteOutput(ChangeReport(ToConditionList(change.rules), {position}, line.codePage));
    return 0;
}
