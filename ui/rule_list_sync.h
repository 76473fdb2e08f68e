#pragma once

#include "plugin/condition_list.h"
#include "rule_rows.h"

// Keeps the rows of the rule list dialog in step with the host's rules: row i
// shows rule i, and there are as many rows as rules whatever fails. A step
// that throws leaves both as they were.

// One row per rule, boxes ticked for the enabled rules.
void FillRows(const ConditionList& rules, RuleRows& rows);

// Index of the first selected row from the top, or -1.
int FirstSelected(const RuleRows& rows);

// Whether index names a rule (a selection may be stale or -1).
bool IsRuleIndex(const ConditionList& rules, int index);

// Appends the rule and a ticked row for it, whatever its enable flag says.
void AppendRule(ConditionList& rules, RuleRows& rows, const Condition& rule);

// Replaces rule index and the cells of its row; the row's box is kept.
void ReplaceRule(ConditionList& rules, RuleRows& rows, int index, const Condition& rule);

// Removes rule index with its row.
void RemoveRule(ConditionList& rules, RuleRows& rows, int index);

// Copies every row's box into its rule's enable flag.
void StoreChecks(ConditionList& rules, const RuleRows& rows);
