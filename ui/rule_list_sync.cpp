/*
 * Applies each change to two parallel sequences, the ConditionList and the RuleRows, under the
 * same index. Adding starts with the row and takes it back if the rule cannot be stored; removing
 * erases the rule only once its row is gone. Ticks changed in the rows reach the rules only
 * through StoreChecks.
 */
#include "rule_list_sync.h"

#include <algorithm>
#include <new>

namespace {

enum Column { kNameColumn = 0, kCategoryColumn = 1, kDescriptionColumn = 2 };

// Inserts a row showing rule at index; throws, with no row left behind, when
// the row cannot be inserted or its description cannot be built.
void InsertRow(RuleRows& rows, int index, const Condition& rule, bool ticked) {
    // Built before the row exists, so a throw here leaves nothing to undo.
    const CString description = rule.GetDescription();
    if (!rows.InsertItem(index, rule._attName)) throw std::bad_alloc();
    rows.SetItemText(index, kCategoryColumn, rule._catName);
    rows.SetItemText(index, kDescriptionColumn, description);
    rows.SetCheckState(index, ticked);
}

}  // namespace

void FillRows(const ConditionList& rules, RuleRows& rows) {
    int index = 0;
    try {
        for (const Condition& rule : rules) {
            InsertRow(rows, index, rule, rule._bEnable);
            // Counts the finished rows. If inserting rule 2 fails, index is 2 and the handler
            // deletes row 1, then row 0.
            ++index;
        }
    } catch (...) {
        while (index > 0) rows.DeleteItem(--index);
        throw;
    }
}

int FirstSelected(const RuleRows& rows) {
    const int count = rows.GetItemCount();
    for (int index = 0; index < count; ++index)
        if (rows.IsSelected(index)) return index;
    return -1;
}

bool IsRuleIndex(const ConditionList& rules, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < rules.Size();
}

void AppendRule(ConditionList& rules, RuleRows& rows, const Condition& rule) {
    // The size before the append is the index the new rule will get.
    const int index = static_cast<int>(rules.Size());
    InsertRow(rows, index, rule, true);
    try {
        rules.Append(rule);
    } catch (...) {
        rows.DeleteItem(index);
        throw;
    }
}

void ReplaceRule(ConditionList& rules, RuleRows& rows, int index, const Condition& rule) {
    // Built before the first cell is written, so a throw here leaves the row as it was.
    const CString description = rule.GetDescription();
    rows.SetItemText(index, kNameColumn, rule._attName);
    rows.SetItemText(index, kCategoryColumn, rule._catName);
    rows.SetItemText(index, kDescriptionColumn, description);
    rules.Replace(static_cast<std::size_t>(index), rule);
}

void RemoveRule(ConditionList& rules, RuleRows& rows, int index) {
    // The row goes first: a row that refuses to go keeps its rule.
    if (rows.DeleteItem(index)) rules.Erase(static_cast<std::size_t>(index));
}

void StoreChecks(ConditionList& rules, const RuleRows& rows) {
    // A negative row count is raised to 0 before the cast; as a size_t, -1 would become a huge
    // number and the minimum would then be the rule count.
    const std::size_t count = std::min(rules.Size(), static_cast<std::size_t>(std::max(rows.GetItemCount(), 0)));
    for (std::size_t index = 0; index < count; ++index)
        rules.SetEnable(index, rows.GetCheckState(static_cast<int>(index)));
}
