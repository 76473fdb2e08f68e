/*
 * Runs each table row down two paths: Condition::Matches directly, and a one-rule list through
 * CollectAttributes. Both must give the same verdict, so arithmetic changed in one path alone
 * shows up on the rows it affects. Each row is then repeated with the rule disabled, which only
 * the evaluation path has to heed. The rows pin exact boundaries, infinite and NaN ratios, odd
 * tolerances and operator codes out of range.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plugin/attribute_result.h"
#include "plugin/condition_list.h"
#include "plugin/tests/rule_builders.h"

namespace {

// Comparisons with a NaN are false, so a rule with this tolerance must fail on a side that is
// checked.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The rule as evaluation sees it: its bounds kept in a list, the image's ratio
// worked out once.
bool Evaluated(const Condition& rule, int width, int height) {
    // The list holds this one rule, so a result that isn't empty can only mean that the rule was
    // enabled and matched.
    ConditionList list;
    list.Append(rule);
    AttributeResult result;
    CollectAttributes(list, width, height, result);
    return !result.Empty();
}

// One row of the table. The verdict is for the enabled rule and counts for both paths. The loop
// prints the text in `what` on a failure, as the source line is the same for all rows.
struct Case {
    const char* what;
    Condition rule;
    int width;
    int height;
    bool expected;
};

// Type A codes are 0 for <, 1 for <=, 2 for =, 3 for >= and 4 for >; the codes beside them fail
// even with a tolerance of 100. 1366/768 is about 1.7786 and 16/9 about 1.7778, so code 2 passes
// with 0.01 and fails with 0.0. A negative tolerance narrows instead: 4:3 with -0.01 and code 3
// asks for about 1.3433, which 1460/1080 (about 1.3519) meets.
TEST(Matches, TableOfCases) {
    // Type B checks a lower and an upper bound, and a code out of range leaves its side unbounded.
    // That is why 0x0, a NaN ratio that fails a checked bound, passes when both codes are out of
    // range. Crossed bounds 16/9 and 4/3 accept nothing at 0.01, but 0.5 moves them to about 1.278
    // and 1.833, and 1.5 lies between.
    const Case cases[] = {
        // Worked examples.
        {"16:9 >= with 0.01", TypeA(3, 16, 9, 0.01), 1920, 1080, true},
        {"16:9 image is not 4:3", TypeA(2, 4, 3, 0.01), 1920, 1080, false},
        {"same fraction, same double", TypeA(2, 4, 3, 0.0), 1440, 1080, true},
        {"1366x768 near 16:9", TypeA(2, 16, 9, 0.01), 1366, 768, true},
        {"1366x768 not exactly 16:9", TypeA(2, 16, 9, 0.0), 1366, 768, false},
        {"< loosened by tolerance", TypeA(0, 16, 9, 0.01), 1920, 1080, true},
        {"< exact excludes equal", TypeA(0, 16, 9, 0.0), 1920, 1080, false},
        {"portrait range", TypeB(1, 2, 1, 1, 3, 4, 0.01), 1080, 1920, true},
        {"open lower bound excludes equal", TypeB(1, 1, 0, 1, 3, 2, 0.0), 1000, 1000, false},
        // Every type A operator at its exact boundary.
        {"<= at t", TypeA(1, 4, 3, 0.0), 1440, 1080, true},
        {">= at t", TypeA(3, 4, 3, 0.0), 1440, 1080, true},
        {"> at t", TypeA(4, 4, 3, 0.0), 1440, 1080, false},
        {"> above t", TypeA(4, 4, 3, 0.0), 1441, 1080, true},
        // Boundaries where the rounded double sum and an 80-bit one disagree:
        // 4/3 + 1/6 rounds to exactly 1.5 in double.
        {"<= rounded sum", TypeA(1, 4, 3, 1.0 / 6), 1500, 1000, true},
        {"< rounded sum", TypeA(0, 4, 3, std::nextafter(1.0 / 6, 1.0)), 1500, 1000, false},
        // Infinite and NaN ratios.
        {"height 0 passes >=", TypeA(3, 4, 3, 0.01), 5, 0, true},
        {"height 0 passes >", TypeA(4, 4, 3, 0.01), 5, 0, true},
        {"height 0 fails <", TypeA(0, 4, 3, 0.01), 5, 0, false},
        {"height 0 fails <=", TypeA(1, 4, 3, 0.01), 5, 0, false},
        {"height 0 fails =", TypeA(2, 4, 3, 0.01), 5, 0, false},
        {"negative width, height 0 is -inf", TypeA(0, 4, 3, 0.01), -5, 0, true},
        {"0x0 fails type A", TypeA(3, 4, 3, 0.01), 0, 0, false},
        {"0x0 fails type B with bounds", TypeB(1, 2, 1, 7, 3, 4, 0.01), 0, 0, false},
        {"0x0 passes unbounded type B", TypeB(1, 2, 5, -1, 3, 4, 0.01), 0, 0, true},
        {"target inf passes <", TypeA(0, 4, 0, 0.01), 1920, 1080, true},
        {"target inf passes <=", TypeA(1, 4, 0, 0.01), 1920, 1080, true},
        {"target inf fails =", TypeA(2, 4, 0, 0.01), 1920, 1080, false},
        {"target inf fails >=", TypeA(3, 4, 0, 0.01), 1920, 1080, false},
        {"target NaN never", TypeA(1, 0, 0, 0.01), 1920, 1080, false},
        {"> infinite bound, infinite ratio", TypeA(4, 4, 0, 0.01), 5, 0, false},
        {"< minus infinite bound, minus infinite ratio", TypeA(0, -4, 0, 0.01), -5, 0, false},
        {"> zero, ratio zero", TypeA(4, 0, 1, 0.0), 0, 5, false},
        {"> zero, smallest ratio", TypeA(4, 0, 1, 0.0), 1, 2147483647, true},
        {"< zero, ratio minus zero", TypeA(0, 0, 1, 0.0), 0, -5, false},
        {"all-zero terms, type B", TypeB(0, 0, 1, 1, 0, 0, 0.0), 1920, 1080, false},
        // Tolerance.
        {"NaN tolerance", TypeA(3, 4, 3, kNaN), 1920, 1080, false},
        {"NaN tolerance, bounded side", TypeB(1, 2, 1, 9, 3, 4, kNaN), 1920, 1080, false},
        {"negative tolerance: = never", TypeA(2, 4, 3, -0.01), 1440, 1080, false},
        {"negative tolerance tightens <=", TypeA(1, 4, 3, -0.01), 1440, 1080, false},
        {"negative tolerance tightens >=", TypeA(3, 4, 3, -0.01), 1460, 1080, true},
        {"infinite tolerance accepts all", TypeA(2, 4, 3, std::numeric_limits<double>::infinity()), 1, 1000, true},
        // Operator codes out of range.
        {"_cmbA 5", TypeA(5, 4, 3, 100.0), 1440, 1080, false},
        {"_cmbA -1", TypeA(-1, 4, 3, 100.0), 1440, 1080, false},
        {"B: lower code 2 checks only the upper", TypeB(100, 1, 2, 1, 16, 9, 0.0), 1440, 1080, true},
        {"B: lower code 2, upper fails", TypeB(0, 1, 2, 1, 1, 1, 0.0), 1440, 1080, false},
        {"B: upper code 5 unbounded", TypeB(1, 1, 1, 5, 0, 1, 0.0), 1440, 1080, true},
        {"B: both codes out of range", TypeB(9, 1, -3, 2, 0, 1, 0.0), 1, 1000, true},
        {"B: crossed bounds never", TypeB(16, 9, 1, 1, 4, 3, 0.01), 1500, 1000, false},
        {"B: crossed bounds healed by tolerance", TypeB(16, 9, 1, 1, 4, 3, 0.5), 1500, 1000, true},
        {"_type 7 is type B", TypeB(1, 2, 1, 1, 3, 4, 0.01, 7), 1080, 1920, true},
        {"_type -1 is type B", TypeB(1, 2, 1, 1, 3, 4, 0.01, -1), 1920, 1080, false},
        // Signs enter the divisions.
        {"negative ratio term", TypeA(0, -4, 3, 0.0), -1, 1, false},
        {"negative image ratio", TypeA(0, -4, 3, 0.0), -2, 1, true},
        {"negative height", TypeB(-2, 1, 1, 1, 0, 1, 0.0), 1, -1, true},
        {"extreme sizes", TypeA(4, 1, 1, 0.0), 2147483647, -2147483647 - 1, false},
    };
    for (const Case& c : cases) {
        // EXPECT rather than ASSERT, so one failing row doesn't hide the rows after it.
        EXPECT_EQ(c.rule.Matches(c.width, c.height), c.expected) << c.what;
        EXPECT_EQ(Evaluated(c.rule, c.width, c.height), c.expected) << c.what << ", evaluated";
        // The row is const, so the flag is cleared on a copy.
        Condition disabled = c.rule;
        disabled._bEnable = false;
        EXPECT_FALSE(Evaluated(disabled, c.width, c.height)) << c.what << ", disabled";
    }
}

// Matches is the bare ratio test; the enable flag is left to the evaluation of a list. The ratio
// fits here, so a false answer could only come from the flag or the name.
TEST(Matches, IgnoresEnableFlagAndTexts) {
    Condition rule = TypeA(3, 16, 9, 0.01);
    rule._bEnable = false;
    rule._attName = "x";
    EXPECT_TRUE(rule.Matches(1920, 1080));
}

}  // namespace
