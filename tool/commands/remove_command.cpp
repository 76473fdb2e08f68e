#include "commands.h"
#include "tool/platform/standard_output.h"
#include "tool/rules/rule_file_change.h"
#include "tool/rules/rule_listing.h"

int RunRemove(const CommandLine& line) {
    if (line.operands.size() < 2) throw UsageError("remove needs a rule file and the positions of rules");
    RuleFileChange change(line.operands[0]);
    const std::vector<std::size_t> positions =
        change.Positions(std::vector<std::string>(line.operands.begin() + 1, line.operands.end()));
    // The removed rules as they were numbered.
    const std::string removed = RemovalReport(ToConditionList(change.rules), positions, line.codePage);
    for (auto i = positions.rbegin(); i != positions.rend(); ++i)
        change.rules.erase(change.rules.begin() + static_cast<std::ptrdiff_t>(*i));
    change.Save();
    WriteOutput(removed);
    return 0;
}
