#include <gtest/gtest.h>

#include <string>

#include "tool/rules/condition_grammar.h"

namespace {

// The fields a condition sets, in record order.
struct Fields {
    int type, aw, ah, bw1, bh1, bw2, bh2, cmbA, cmbB1, cmbB2;
};

Fields Of(const Condition& rule) {
    return {rule._type, rule._aw,   rule._ah,   rule._bw1,   rule._bh1,
            rule._bw2,  rule._bh2,  rule._cmbA, rule._cmbB1, rule._cmbB2};
}

bool operator==(const Fields& a, const Fields& b) {
    return a.type == b.type && a.aw == b.aw && a.ah == b.ah && a.bw1 == b.bw1 && a.bh1 == b.bh1 &&
           a.bw2 == b.bw2 && a.bh2 == b.bh2 && a.cmbA == b.cmbA && a.cmbB1 == b.cmbB1 && a.cmbB2 == b.cmbB2;
}

std::ostream& operator<<(std::ostream& out, const Fields& f) {
    return out << "type " << f.type << ", A " << f.aw << ":" << f.ah << " op " << f.cmbA << ", B " << f.bw1 << ":"
               << f.bh1 << " op " << f.cmbB1 << " op " << f.cmbB2 << " " << f.bw2 << ":" << f.bh2;
}

// A new rule's other type keeps its defaults: A 4:3 with "=", B 4:3 to 4:3 with "<=".
TEST(ConditionGrammar, InputsAndTheRecordEachGives) {
    const struct {
        const char* text;
        Fields fields;
    } cases[] = {
        {"< 1:1", {0, 1, 1, 4, 3, 4, 3, 0, 1, 1}},
        {"<= 3:4", {0, 3, 4, 4, 3, 4, 3, 1, 1, 1}},
        {"= 16:9", {0, 16, 9, 4, 3, 4, 3, 2, 1, 1}},
        {">= 2:1", {0, 2, 1, 4, 3, 4, 3, 3, 1, 1}},
        {"> 1:1", {0, 1, 1, 4, 3, 4, 3, 4, 1, 1}},
        {"＜ 1:1", {0, 1, 1, 4, 3, 4, 3, 0, 1, 1}},
        {"≦ 3:4", {0, 3, 4, 4, 3, 4, 3, 1, 1, 1}},
        {"＝ 16：9", {0, 16, 9, 4, 3, 4, 3, 2, 1, 1}},
        {"≧2:1", {0, 2, 1, 4, 3, 4, 3, 3, 1, 1}},
        {"＞1:1", {0, 1, 1, 4, 3, 4, 3, 4, 1, 1}},
        {"r > 1:1", {0, 1, 1, 4, 3, 4, 3, 4, 1, 1}},
        {"横幅：高さ ≧ 16：9", {0, 16, 9, 4, 3, 4, 3, 3, 1, 1}},
        {" \t>=　007:1 ", {0, 7, 1, 4, 3, 4, 3, 3, 1, 1}},
        {"= 2147483647:1", {0, 2147483647, 1, 4, 3, 4, 3, 2, 1, 1}},
        {"2:3 <= r <= 3:4", {1, 4, 3, 2, 3, 3, 4, 2, 1, 1}},
        {"1:1 < r <= 3:2", {1, 4, 3, 1, 1, 3, 2, 2, 0, 1}},
        {"2:3<r<3:4", {1, 4, 3, 2, 3, 3, 4, 2, 0, 0}},
        {"4：3 ≦ 横幅：高さ ＜ 16：9", {1, 4, 3, 4, 3, 16, 9, 2, 1, 0}},
        {"3:4 <= r <= 2:3", {1, 4, 3, 3, 4, 2, 3, 2, 1, 1}},  // never matches: check says so, the editor takes it
    };
    for (const auto& c : cases) {
        Condition rule;
        ParseCondition(c.text, rule);
        EXPECT_EQ(Of(rule), c.fields) << c.text;
    }
}

TEST(ConditionGrammar, ErrorsPointAtTheFaultyPlace) {
    const struct {
        const char* text;
        std::size_t column;
        const char* problem;
    } cases[] = {
        {"", 1, "the condition is empty"},
        {"   ", 4, "the condition is empty"},
        {"larger 1:1", 1, "expected a comparison"},
        {"=> 1:1", 2, "expected a ratio such as 16:9"},
        {"> 1", 4, "expected ':' between the width and the height"},
        {"> 1:", 5, "expected the height after ':'"},
        {"> 1.5:1", 4, "the terms of a ratio are whole numbers"},
        {"> 16:9.5", 7, "the terms of a ratio are whole numbers"},
        {"> 0:1", 3, "greater than 0"},
        {"> 1:2147483648", 5, "at most 2147483647"},
        {"＞ １:1", 3, "expected a ratio such as 16:9"},
        {"> 1:1 < 2:1", 7, "unexpected text after the condition"},
        {"16:9", 5, "expected < or <= after the lower ratio"},
        {"2:3 >= r >= 3:4", 5, "a range takes < or <= on each side"},
        {"2:3 <= r =< 3:4", 10, "a range takes < or <= on each side"},
        {"2:3 <= x <= 3:4", 8, "expected r"},
        {"1:1 < r", 8, "a range needs a comparison and a ratio after r"},
        {"2:3 <= r <= 3:4 x", 17, "unexpected text after the condition"},
    };
    for (const auto& c : cases) {
        Condition rule;
        rule._bw2 = 5;
        try {
            ParseCondition(c.text, rule);
            ADD_FAILURE() << "no error for '" << c.text << "'";
        } catch (const ConditionSyntaxError& e) {
            EXPECT_NE(e.Problem().find(c.problem), std::string::npos) << c.text << ": " << e.Problem();
            EXPECT_NE(std::string(e.what()).find(", column " + std::to_string(c.column) + ": "), std::string::npos)
                << e.what();
        }
        EXPECT_EQ(Of(rule), (Fields{0, 4, 3, 4, 3, 5, 3, 2, 1, 1})) << "the rule is left as it was: " << c.text;
    }
}

// The mark stands under the faulty place in a terminal, where these
// characters take two columns each.
TEST(ConditionGrammar, MarkUnderWideCharacters) {
    try {
        Condition rule;
        ParseCondition("横幅：高さ ≧ x", rule);
        FAIL();
    } catch (const ConditionSyntaxError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "condition '横幅：高さ ≧ x', column 9: expected a ratio such as 16:9\n"
                  "  横幅：高さ ≧ x\n"
                  "               ^");
    }
}

// As in the condition editor: a rule of one type keeps the fields of the other.
TEST(ConditionGrammar, OtherTypeKeepsItsFields) {
    Condition rule;
    ParseCondition("1:2 < r < 2:1", rule);
    ParseCondition("= 16:9", rule);
    EXPECT_EQ(Of(rule), (Fields{0, 16, 9, 1, 2, 2, 1, 2, 0, 0}));
    ParseCondition("3:2 <= r <= 5:3", rule);
    EXPECT_EQ(Of(rule), (Fields{1, 16, 9, 3, 2, 5, 3, 2, 1, 1}));
}

}  // namespace
