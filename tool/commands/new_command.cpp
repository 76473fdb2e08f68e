#include <numeric>

#include "commands.h"
#include "tool/platform/standard_output.h"
#include "tool/rules/example_rules.h"
#include "tool/rules/rule_file_change.h"
#include "tool/rules/rule_listing.h"
#include "tool/text/text_encoder.h"

int RunNew(const CommandLine& line) {
    if (line.operands.size() != 1) throw UsageError("new needs one rule file");
    TextEncoder encoder(line.codePage);
    RuleFileChange change = RuleFileChange::NewFile(line.operands[0], line.force);
    if (line.examples) change.rules = ExampleRules(encoder);
    change.Save();
    std::vector<std::size_t> positions(change.rules.size());
    std::iota(positions.begin(), positions.end(), std::size_t{0});
    WriteOutput(ChangeReport(ToConditionList(change.rules), positions, line.codePage));
    return 0;
}
