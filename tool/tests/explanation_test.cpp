#include <gtest/gtest.h>

#include <limits>

#include "plugin/tests/rule_builders.h"
#include "tool/rules/explanation.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

struct Case {
    const char* what;
    Condition rule;
    int width;
    int height;
    std::vector<std::string> lines;
    bool holds;
};

TEST(ExplainTest, TableOfRules) {
    const Case cases[] = {
        {"greater or equal", TypeA(3, 16, 9, 0.01), 1920, 1080,
         {"ratio >= 1.76778 (16:9 = 1.77778 minus tolerance 0.01): holds"}, true},
        {"equal is a closed interval", TypeA(2, 4, 3, 0.01), 1920, 1080,
         {"ratio >= 1.32333 (4:3 = 1.33333 minus tolerance 0.01): holds",
          "ratio <= 1.34333 (4:3 = 1.33333 plus tolerance 0.01): fails"},
         false},
        {"exact less excludes equal", TypeA(0, 16, 9, 0.0), 1920, 1080,
         {"ratio < 1.77778 (16:9 = 1.77778 plus tolerance 0): fails"}, false},
        {"open lower bound of a range", TypeB(1, 1, 0, 1, 3, 2, 0.0), 1000, 1000,
         {"ratio > 1 (1:1 = 1 minus tolerance 0): fails", "ratio <= 1.5 (3:2 = 1.5 plus tolerance 0): holds"},
         false},
        {"missed by a hair: the bound and the ratio to the digits that tell them apart", TypeA(2, 4, 3, 0.01), 1323333,
         1000000,
         {"ratio >= 1.3233333 (4:3 = 1.33333 minus tolerance 0.01): fails (the ratio is 1.323333)",
          "ratio <= 1.34333 (4:3 = 1.33333 plus tolerance 0.01): holds"},
         false},
        {"passed by a hair", TypeA(4, 1, 1, 0.0), 1000001, 1000000,
         {"ratio > 1 (1:1 = 1 minus tolerance 0): holds (the ratio is 1.000001)"}, true},
        {"ignored lower code", TypeB(4, 3, 2, 1, 16, 9, 0.0), 1080, 1920,
         {"no lower bound (operator code 2 sets none)",
          "ratio <= 1.77778 (16:9 = 1.77778 plus tolerance 0): holds"},
         true},
        {"operator code out of range", TypeA(5, 4, 3, 0.01), 1440, 1080,
         {"operator code 5 is not one of 0 to 4: the test never holds"}, false},
        {"NaN ratio passes a range without bounds", TypeB(4, 3, 4, -1, 4, 3, 0.01), 0, 0,
         {"no lower bound (operator code 4 sets none)", "no upper bound (operator code -1 sets none)"}, true},
        {"height zero", TypeA(4, 4, 3, kNaN), 5, 0,
         {"ratio > nan (4:3 = 1.33333 minus tolerance nan): fails"}, false},
        {"infinite target", TypeA(1, 1, 0, 0.01), 3, 4, {"ratio <= inf (1:0 = inf plus tolerance 0.01): holds"}, true},
    };
    for (const Case& c : cases) {
        const TestExplanation explanation = ExplainTest(c.rule, c.width, c.height);
        EXPECT_EQ(explanation.lines, c.lines) << c.what;
        EXPECT_EQ(explanation.holds, c.holds) << c.what;
    }
}

// The explanation decides its outcome from the bounds it shows; it must say
// what evaluation does for every type, code, term, tolerance and image.
TEST(ExplainTest, OutcomeAgreesWithMatches) {
    const int codes[] = {-1, 0, 1, 2, 3, 4, 5};
    const int terms[][2] = {{4, 3}, {16, 9}, {1, 1}, {0, 0}, {1, 0}, {0, 1}, {-4, 3}};
    const double hints[] = {0.0, 0.01, -0.01, 0.5, kNaN, kInf, -kInf};
    const int images[][2] = {{1920, 1080}, {1440, 1080}, {1080, 1920}, {1000, 1000}, {1333, 1000},
                             {0, 0},       {5, 0},       {0, 5},       {-4, 3},      {1, 2147483647}};
    const auto expectAgreement = [&](const Condition& rule) {
        for (const auto& image : images)
            ASSERT_EQ(ExplainTest(rule, image[0], image[1]).holds, rule.Matches(image[0], image[1]))
                << "type " << rule._type << " codes " << rule._cmbA << " " << rule._cmbB1 << "," << rule._cmbB2
                << " terms " << rule._aw << ":" << rule._ah << " " << rule._bw1 << ":" << rule._bh1 << " "
                << rule._bw2 << ":" << rule._bh2 << " hint " << rule._hint << " image " << image[0] << "x"
                << image[1];
    };
    for (const double hint : hints)
        for (const auto& low : terms)
            for (const int op1 : codes) {
                expectAgreement(TypeA(op1, low[0], low[1], hint));
                for (const auto& high : terms)
                    for (const int op2 : codes) expectAgreement(TypeB(low[0], low[1], op1, op2, high[0], high[1], hint));
            }
}

}  // namespace
