#include "commands.h"
#include "tool/platform/standard_output.h"
#include "tool/rules/rule_file_change.h"
#include "tool/rules/rule_listing.h"

int RunMove(const CommandLine& line) {
    if (line.operands.size() != 3) throw UsageError("move needs a rule file, the position of a rule and its new one");
    RuleFileChange change(line.operands[0]);
    const std::size_t from = change.Position(line.operands[1]);
    const std::size_t to = change.Position(line.operands[2]);
    const Condition rule = change.rules[from];
    change.rules.erase(change.rules.begin() + static_cast<std::ptrdiff_t>(from));
    change.rules.insert(change.rules.begin() + static_cast<std::ptrdiff_t>(to), rule);
    change.Save();
    WriteOutput(ChangeReport(ToConditionList(change.rules), {to}, line.codePage));
    return 0;
}
