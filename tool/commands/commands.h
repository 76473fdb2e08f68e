#pragma once

#include "command_line.h"

// The subcommands. Each returns the exit status: 0 when all went well, 1 when
// an image could not be read (tag, explain, stats) or a rule was reported
// (check).
// They throw UsageError for wrong operands and RuleFileError when the rule
// file does not load or is not a rule file.
// RunTag runs untag too: the same images and targets, keywords taken out.
int RunTag(const CommandLine& line);
int RunExplain(const CommandLine& line);
int RunCheck(const CommandLine& line);
int RunShow(const CommandLine& line);
int RunStats(const CommandLine& line);
// Commands that change a rule file; they also throw RuleInputError and
// ConditionSyntaxError for what was typed, and write nothing then.
int RunNew(const CommandLine& line);
int RunAdd(const CommandLine& line);
int RunSet(const CommandLine& line);
int RunRemove(const CommandLine& line);
int RunEnable(const CommandLine& line);
int RunDisable(const CommandLine& line);
int RunMove(const CommandLine& line);
#if defined(_WIN32)
int RunEdit(const CommandLine& line);
#endif
