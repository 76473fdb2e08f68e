/*
 * Checks that a list of rules and the table that displays it stay matched while rules are filled
 * in, appended, replaced, removed and finally given their enabled flags from the check boxes. An
 * in-memory table stands in for the list control, so the tests can read cells, ticks and selection
 * directly and make insertion or deletion fail. The fixture fills the table from five rules before
 * each of its tests; a test then changes both through the functions under test and compares them
 * row by row. The toggle test needs no rules and builds its own tables.
 */
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/kit/check_toggle.h"
#include "ui/rule_list_sync.h"

namespace {

// The list control as a table; it can be told to refuse new rows or deletions.
class TableRows : public RuleRows {
public:
    struct Row {
        std::string cells[3];
        bool ticked = false;
        bool selected = false;
    };
    // Tests read and change this directly. Rows move when one is inserted or deleted, so an index
    // is valid only until the next such call.
    std::vector<Row> rows;
    bool refuseInsert = false;
    bool refuseDelete = false;

    int GetItemCount() const override { return static_cast<int>(rows.size()); }
    // A refusal returns before anything changes. The index may run from 0 to the current row
    // count, the latter meaning append; it is not checked here, unlike the at() calls in the other
    // methods.
    bool InsertItem(int index, const char* text) override {
        if (refuseInsert) return false;
        // A new row starts unticked, unselected and with empty second and third cells, so a tick
        // seen later must have come through SetCheckState or a direct write by the test.
        Row row;
        row.cells[0] = text;
        rows.insert(rows.begin() + index, row);
        return true;
    }
    void SetItemText(int index, int column, const char* text) override { rows.at(index).cells[column] = text; }
    bool DeleteItem(int index) override {
        if (refuseDelete) return false;
        rows.erase(rows.begin() + index);
        return true;
    }
    bool IsSelected(int index) const override { return rows.at(index).selected; }
    bool GetCheckState(int index) const override { return rows.at(index).ticked; }
    void SetCheckState(int index, bool ticked) override { rows.at(index).ticked = ticked; }

    // Replaces the whole selection: rows missing from the set are deselected, and indexes beyond
    // the last row have no effect.
    void Select(std::set<int> indexes) {
        for (int i = 0; i < GetItemCount(); ++i) rows[i].selected = indexes.count(i) > 0;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const Row& row : rows) names.push_back(row.cells[0]);
        return names;
    }
};

// The category is derived from the name, so "r0" gets "cat/r0". The two columns therefore differ,
// and text written to the wrong one is noticed.
Condition Rule(const char* name, bool enabled = true) {
    Condition rule;
    rule._attName = name;
    rule._catName = std::string("cat/") + name;
    rule._bEnable = enabled;
    return rule;
}

std::vector<std::string> Names(const ConditionList& rules) {
    std::vector<std::string> names;
    for (const Condition& rule : rules) names.push_back(rule._attName.str());
    return names;
}

class RuleListSync : public ::testing::Test {
protected:
    // Five rules, the second and the fourth disabled.
    void SetUp() override {
        // The digit's character code has the same parity as the digit: '0' is 48, so r0 is
        // enabled, while '1' is 49, so r1 is disabled.
        for (const char* name : {"r0", "r1", "r2", "r3", "r4"}) rules.Append(Rule(name, name[1] % 2 == 0));
        FillRows(rules, table);
    }
    // Compares text only, not ticks, because a box and its rule's flag may differ until
    // StoreChecks runs.
    void ExpectInStep() const {
        // A count mismatch ends this helper before the loop can index past the shorter side. It
        // does not end the calling test, which carries on after the failure.
        ASSERT_EQ(static_cast<std::size_t>(table.GetItemCount()), rules.Size());
        for (std::size_t i = 0; i < rules.Size(); ++i) {
            EXPECT_EQ(table.rows[i].cells[0], rules[i]._attName.str());
            EXPECT_EQ(table.rows[i].cells[1], rules[i]._catName.str());
            EXPECT_EQ(table.rows[i].cells[2], rules[i].GetDescription().str());
        }
    }

    ConditionList rules;
    TableRows table;
};

TEST_F(RuleListSync, FillShowsEveryRuleWithItsBox) {
    ExpectInStep();
    for (std::size_t i = 0; i < rules.Size(); ++i) EXPECT_EQ(table.rows[i].ticked, rules[i]._bEnable) << i;
}

TEST_F(RuleListSync, FillThatFailsLeavesNoRows) {
    // A fresh table is needed because SetUp has already put five rows in the fixture's own.
    TableRows refusing;
    refusing.refuseInsert = true;
    EXPECT_ANY_THROW(FillRows(rules, refusing));
    EXPECT_EQ(refusing.GetItemCount(), 0);
}

TEST_F(RuleListSync, SelectionIsTheFirstSelectedRow) {
    EXPECT_EQ(FirstSelected(table), -1);
    table.Select({3, 1});
    EXPECT_EQ(FirstSelected(table), 1);
    table.Select({4});
    EXPECT_EQ(FirstSelected(table), 4);
    EXPECT_EQ(FirstSelected(TableRows()), -1);

    // With five rules the valid indexes are 0 to 4, so 5 is the first one past the end and -1 is
    // what FirstSelected gives for no selection.
    for (int index : {-1, 5, 6}) EXPECT_FALSE(IsRuleIndex(rules, index)) << index;
    for (int index : {0, 4}) EXPECT_TRUE(IsRuleIndex(rules, index)) << index;
}

TEST_F(RuleListSync, AppendedRuleIsLastAndTickedWhateverItsFlag) {
    // Selecting a row beforehand shows that appending neither moves the selection nor selects the
    // new row.
    table.Select({1});
    Condition added = Rule("new", false);
    added._type = 1;
    AppendRule(rules, table, added);
    ExpectInStep();
    EXPECT_EQ(rules[5]._attName.str(), "new");
    EXPECT_FALSE(rules[5]._bEnable);  // the box decides at closing
    EXPECT_TRUE(table.rows[5].ticked);
    EXPECT_FALSE(table.rows[5].selected);
    EXPECT_EQ(FirstSelected(table), 1);
}

TEST_F(RuleListSync, AppendOnEmptyList) {
    ConditionList empty;
    TableRows rows;
    FillRows(empty, rows);
    AppendRule(empty, rows, Rule("first"));
    ASSERT_EQ(empty.Size(), 1u);
    ASSERT_EQ(rows.GetItemCount(), 1);
    EXPECT_TRUE(rows.rows[0].ticked);
}

TEST_F(RuleListSync, RefusedRowAddsNoRule) {
    table.refuseInsert = true;
    EXPECT_ANY_THROW(AppendRule(rules, table, Rule("new")));
    // Both sides must still hold five entries; a rule stored despite the refused row would fail
    // the size check.
    ExpectInStep();
}

TEST_F(RuleListSync, ReplaceKeepsPlaceAndBox) {
    Condition edited = rules[1];
    edited._attName = "edited";
    edited._catName = "elsewhere";
    edited._cmbA = 4;
    // The edited copy is enabled while row 1 is unticked, so the last check fails if replacing a
    // rule also copies its flag to the box.
    edited._bEnable = true;
    ReplaceRule(rules, table, 1, edited);
    ExpectInStep();
    EXPECT_EQ(Names(rules), (std::vector<std::string>{"r0", "edited", "r2", "r3", "r4"}));
    EXPECT_FALSE(table.rows[1].ticked);
}

TEST_F(RuleListSync, RemoveTakesRuleAndRowOfTheFirstSelected) {
    table.Select({1, 3});
    RemoveRule(rules, table, FirstSelected(table));
    ExpectInStep();
    EXPECT_EQ(Names(rules), (std::vector<std::string>{"r0", "r2", "r3", "r4"}));
    // Rows 1 and 3 were selected. Deleting row 1 shifts the later rows up by one, and the
    // selection flag travels with its row, so old row 3 is now found at 2.
    EXPECT_EQ(FirstSelected(table), 2);  // the row that was row 3

    table.Select({2});
    RemoveRule(rules, table, FirstSelected(table));
    EXPECT_EQ(FirstSelected(table), -1);
}

// When the table keeps the row, the rule must stay too; otherwise later rows would stand beside
// the wrong rules.
TEST_F(RuleListSync, RowThatStaysKeepsItsRule) {
    table.refuseDelete = true;
    RemoveRule(rules, table, 0);
    ExpectInStep();
    EXPECT_EQ(rules.Size(), 5u);
}

TEST_F(RuleListSync, ClosingCopiesBoxesIntoRules) {
    // Boxes start as ticked, unticked, ticked, unticked, ticked. Flipping the first two covers a
    // change in each direction, and the other three must keep their flags.
    table.rows[0].ticked = false;
    table.rows[1].ticked = true;
    StoreChecks(rules, table);
    const bool expected[] = {false, true, true, false, true};
    for (std::size_t i = 0; i < rules.Size(); ++i) EXPECT_EQ(rules[i]._bEnable, expected[i]) << i;
}

// A click on a box (or the space key on the focused row) with rows 1, 3 and 4
// selected. Before: boxes 0 ticked, 1 unticked, 2 ticked, 3 ticked, 4 unticked.
TEST(ToggleCheck, SelectedRowsChangeAlikeUnlessCtrlIsHeld) {
    // The clicked box's new state is what the other selected rows take on, rather than each row
    // being inverted: clicking unticked row 1 leaves row 3 ticked, and clicking ticked row 3
    // leaves row 1 unticked.
    struct Case {
        int row;
        bool ctrl;
        std::vector<bool> after;
    };
    const Case cases[] = {
        {1, false, {true, true, true, true, true}},     // every selected row ticked
        {4, false, {true, true, true, true, true}},
        {3, false, {true, false, true, false, false}},  // every selected row unticked
        {1, true, {true, true, true, true, false}},     // with Ctrl only the clicked box
        {4, true, {true, false, true, true, true}},
        {2, false, {true, false, false, true, false}},  // a row not selected: only its box
        {0, false, {false, false, true, true, false}},
    };
    for (const Case& c : cases) {
        // Rebuilt for each case, since ToggleCheck changes the boxes and each expected result
        // assumes the same starting state.
        TableRows table;
        for (bool ticked : {true, false, true, true, false}) {
            TableRows::Row row;
            row.ticked = ticked;
            table.rows.push_back(row);
        }
        table.Select({1, 3, 4});
        ToggleCheck(table, c.row, c.ctrl);
        std::vector<bool> after;
        for (const auto& row : table.rows) after.push_back(row.ticked);
        EXPECT_EQ(after, c.after) << "row " << c.row << " ctrl " << c.ctrl;
    }
}

}  // namespace
