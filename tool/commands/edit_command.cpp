// Windows only: the rule list dialog on a rule file.

#include <windows.h>

#include "commands.h"
#include "plugin/quenlow.h"
#include "tool/rules/rule_file.h"

int RunEdit(const CommandLine& line) {
    if (line.operands.size() != 1) throw UsageError("edit needs one rule file");
    // Only a rule file: the save on closing would write into any other.
    RuleFile file = LoadRuleFile(line.operands[0]);
    acConfigDlg(&file.rules, nullptr);
    acSaveConfig(&file.rules, file.profilePath.c_str());
    return 0;
}
