#include "commands.h"
#include "tool/platform/standard_output.h"
#include "tool/rules/rule_file_change.h"
#include "tool/rules/rule_listing.h"
#include "tool/text/text_encoder.h"

int RunAdd(const CommandLine& line) {
    if (line.operands.size() != 3) throw UsageError("add needs a rule file, an attribute name and a condition");
    TextEncoder encoder(line.codePage);
    RuleInput input = line.rule;
    input.name = line.operands[1];
    input.condition = line.operands[2];
    Condition rule;
    rule._bEnable = !line.off;
    ApplyRuleInput(input, encoder, rule);

    RuleFileChange change(line.operands[0]);
    const std::size_t at = line.at ? change.Position(*line.at, true) : change.rules.size();
    change.rules.insert(change.rules.begin() + static_cast<std::ptrdiff_t>(at), rule);
    change.Save();
    WriteOutput(ChangeReport(ToConditionList(change.rules), {at}, line.codePage));
    return 0;
}
