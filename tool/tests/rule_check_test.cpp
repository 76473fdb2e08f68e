#include <gtest/gtest.h>

#include <limits>

#include "plugin/tests/rule_builders.h"
#include "tool/rules/rule_check.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
const int kMax = std::numeric_limits<int>::max();

Condition Named(Condition rule, const char* name) {
    rule._attName = name;
    return rule;
}

Condition Unnamed(Condition rule) { return Named(rule, ""); }

Condition WithBCodes(Condition rule, int op1, int op2) {
    rule._cmbB1 = op1;
    rule._cmbB2 = op2;
    rule._bw1 = rule._bh1 = 0;
    return rule;
}

struct Case {
    const char* what;
    Condition rule;
    std::vector<std::string> findings;
};

TEST(CheckRule, TableOfRules) {
    const Case cases[] = {
        {"sound type A", TypeA(3, 16, 9, 0.01), {}},
        {"sound range", TypeB(1, 2, 1, 1, 3, 4, 0.01), {}},
        {"type A ignores the B fields", WithBCodes(TypeA(2, 4, 3, 0.01), 7, -1), {}},
        {"operator code out of range", TypeA(7, 4, 3, 0.01),
         {"never matches: operator code 7 is not one of 0 to 4"}},
        {"negative operator code", TypeA(-1, 4, 3, 0.01),
         {"never matches: operator code -1 is not one of 0 to 4"}},
        {"zero terms", TypeA(2, 0, 0, 0.01), {"never matches: the ratio 0:0 is not a number"}},
        {"zero terms of a range", TypeB(0, 0, 1, 1, 0, 0, 0.0), {"never matches: the ratio 0:0 is not a number"}},
        {"NaN tolerance", TypeA(3, 4, 3, kNaN), {"never matches: the tolerance is not a number"}},
        {"infinite target minus infinite tolerance", TypeA(3, 1, 0, kInf),
         {"never matches: the ratio 1:0 minus the tolerance is not a number"}},
        {"equal with a negative tolerance", TypeA(2, 4, 3, -0.1),
         {"never matches: no image ratio is >= 1.4333333333333333 and <= 1.2333333333333332"}},
        {"range with lower above upper", TypeB(16, 9, 1, 1, 4, 3, 0.01),
         {"never matches: no image ratio is >= 1.7677777777777777 and <= 1.3433333333333333"}},
        {"closed range of one ratio", TypeB(1, 1, 1, 1, 1, 1, 0.0), {}},
        {"half-open range of one ratio", TypeB(1, 1, 0, 1, 1, 1, 0.0),
         {"never matches: no image ratio is > 1 and <= 1"}},
        {"below zero", TypeA(0, 0, 1, 0.0), {"never matches: no image ratio is < 0"}},
        {"infinite target from below", TypeA(3, 1, 0, 0.01), {"never matches: no image ratio is >= inf"}},
        {"infinite target from above", TypeA(0, 1, 0, 0.01), {"always matches: every image ratio is < inf"}},
        {"largest ratio reached", TypeA(3, kMax, 1, 0.0), {}},
        {"beyond the largest ratio", TypeA(4, kMax, 1, 0.0), {"never matches: no image ratio is > 2147483647"}},
        {"up to the largest ratio", TypeA(1, kMax, 1, 0.0), {"always matches: every image ratio is <= 2147483647"}},
        {"from the smallest ratio", TypeA(3, 1, kMax, 0.0),
         {"always matches: every image ratio is >= 4.656612875245797e-10"}},
        {"above the smallest ratio", TypeA(4, 1, kMax, 0.0), {}},
        {"tolerance beyond the ratio", TypeA(4, 1, 1, 5.0), {"always matches: every image ratio is > -4"}},
        {"equal with a vast tolerance", TypeA(2, 1, 1, 1e10),
         {"always matches: every image ratio is >= -9999999999 and <= 10000000001"}},
        {"range over every ratio", TypeB(1, kMax, 1, 1, kMax, 1, 0.0),
         {"always matches: every image ratio is >= 4.656612875245797e-10 and <= 2147483647"}},
        {"ignored range codes match everything", TypeB(0, 0, 2, 3, 0, 0, kNaN),
         {"always matches: the range has no bound",
          "lower operator code 2 is ignored: the range has no lower bound",
          "upper operator code 3 is ignored: the range has no upper bound"}},
        {"editor's unset type", TypeB(1, 2, 1, 1, 3, 4, 0.01, -1), {"type code -1 is taken as a range (type B)"}},
        {"several at once", Unnamed(TypeB(4, 3, 1, 1, 1, 0, 0.01, 7)),
         {"type code 7 is taken as a range (type B)", "empty attribute name"}},
        {"empty attribute name", Unnamed(TypeA(3, 16, 9, 0.01)), {"empty attribute name"}},
        {"attribute name of blanks", Named(TypeA(3, 16, 9, 0.01), " \t\xE3\x80\x80"),
         {"attribute name of blanks only"}},
        {"blanks around a name", Named(TypeA(3, 16, 9, 0.01), " a\xE3\x80\x80"), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckRule(c.rule), c.findings) << c.what;
}

}  // namespace
