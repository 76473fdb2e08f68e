/*
 * Pins down the exact code page 932 bytes that Condition::GetDescription produces. The helpers
 * TypeA and TypeB build rules that differ from the defaults only in the fields under test. The
 * first test covers the comparison part for both types and for operator codes out of range, the
 * other two the tolerance suffix from zero to the largest double.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "plugin/condition.h"

namespace {

struct DescriptionCase {
    const char* name;
    Condition rule;
    const char* expected;  // code page 932
};

// Leaves _type at its default, which the expected texts show to be the single comparison.
Condition TypeA(std::int32_t op, std::int32_t w, std::int32_t h, double hint) {
    Condition c;
    c._cmbA = op;
    c._aw = w;
    c._ah = h;
    c._hint = hint;
    return c;
}

// The bounds are fixed at 4:3 and 16:9 so that a description that swapped them, or a width with a
// height, would not match.
Condition TypeB(std::int32_t type, std::int32_t op1, std::int32_t op2, double hint) {
    Condition c;
    c._type = type;
    c._bw1 = 4;
    c._bh1 = 3;
    c._cmbB1 = op1;
    c._cmbB2 = op2;
    c._bw2 = 16;
    c._bh2 = 9;
    c._hint = hint;
    return c;
}

TEST(ConditionDescription, ReadsLikeTheComparison) {
    // The literals are split after bytes such as \x81 because a hex escape takes in every hex
    // digit that follows: \x81F would be read as one escape, not as a byte and the letter F.
    const DescriptionCase cases[] = {
        // 横幅：高さ ＝ 4：3、[※比較誤差：0.010000]
        {"defaults", Condition(),
         "\x89\xA1\x95\x9D\x81" "F\x8D\x82\x82\xB3 \x81\x81 4\x81" "F3\x81" "A[\x81\xA6\x94\xE4\x8Ar\x8C\xEB"
         "\x8D\xB7\x81" "F0.010000]"},
        // 横幅：高さ ≧ 16：9
        {"no tolerance", TypeA(3, 16, 9, 0.0), "\x89\xA1\x95\x9D\x81" "F\x8D\x82\x82\xB3 \x81\x86 16\x81" "F9"},
        // 横幅：高さ ＜ 1：1 and ＞ with the other end of the list
        {"first glyph", TypeA(0, 1, 1, 0.0), "\x89\xA1\x95\x9D\x81" "F\x8D\x82\x82\xB3 \x81\x83 1\x81" "F1"},
        {"last glyph", TypeA(4, 1, 1, 0.0), "\x89\xA1\x95\x9D\x81" "F\x8D\x82\x82\xB3 \x81\x84 1\x81" "F1"},
        // 横幅：高さ  4：3 (codes outside 0..4 show nothing)
        {"code 5", TypeA(5, 4, 3, 0.0), "\x89\xA1\x95\x9D\x81" "F\x8D\x82\x82\xB3  4\x81" "F3"},
        {"code -1", TypeA(-1, 4, 3, 0.0), "\x89\xA1\x95\x9D\x81" "F\x8D\x82\x82\xB3  4\x81" "F3"},
        // 横幅：高さ ＝ -4：3, and the extremes of the terms
        {"negative term", TypeA(2, -4, 3, 0.0), "\x89\xA1\x95\x9D\x81" "F\x8D\x82\x82\xB3 \x81\x81 -4\x81" "F3"},
        {"extreme terms", TypeA(2, INT32_MIN, INT32_MAX, 0.0),
         "\x89\xA1\x95\x9D\x81" "F\x8D\x82\x82\xB3 \x81\x81 -2147483648\x81" "F2147483647"},
        // 4：3 ≦ 横幅：高さ ＜ 16：9、[※比較誤差：0.050000]
        {"type B", TypeB(1, 1, 0, 0.05),
         "4\x81" "F3 \x81\x85 \x89\xA1\x95\x9D\x81" "F\x8D\x82\x82\xB3 \x81\x83 16\x81" "F9\x81" "A[\x81\xA6\x94\xE4"
         "\x8Ar\x8C\xEB\x8D\xB7\x81" "F0.050000]"},
        // 4：3  横幅：高さ ≦ 16：9 (type B knows only codes 0 and 1)
        {"type B code 2", TypeB(1, 2, 1, 0.0),
         "4\x81" "F3  \x89\xA1\x95\x9D\x81" "F\x8D\x82\x82\xB3 \x81\x85 16\x81" "F9"},
        {"type B second code 2", TypeB(1, 0, 2, 0.0),
         "4\x81" "F3 \x81\x83 \x89\xA1\x95\x9D\x81" "F\x8D\x82\x82\xB3  16\x81" "F9"},
        {"type 5 is type B", TypeB(5, 1, 1, 0.0),
         "4\x81" "F3 \x81\x85 \x89\xA1\x95\x9D\x81" "F\x8D\x82\x82\xB3 \x81\x85 16\x81" "F9"},
        {"type -1 is type B", TypeB(-1, 1, 1, 0.0),
         "4\x81" "F3 \x81\x85 \x89\xA1\x95\x9D\x81" "F\x8D\x82\x82\xB3 \x81\x85 16\x81" "F9"},
    };
    // The std::string makes EXPECT_EQ compare the characters rather than two pointers.
    for (const auto& c : cases) EXPECT_EQ(std::string(c.rule.GetDescription()), c.expected) << c.name;
}

// The suffix depends on the value, not on its printed form: 0.0000001 is not zero and gets a
// suffix although it prints as 0.000000, while -0.0 equals zero and gets none. NaN is unequal to
// zero, so it is shown as well.
TEST(ConditionDescription, ToleranceSuffix) {
    // The text of a type A rule with operator code 2 and terms 4:3, which is the rule built in the
    // loop below.
    const std::string prefix = "\x89\xA1\x95\x9D\x81" "F\x8D\x82\x82\xB3 \x81\x81 4\x81" "F3";
    const std::string open = "\x81" "A[\x81\xA6\x94\xE4\x8Ar\x8C\xEB\x8D\xB7\x81" "F";  // 、[※比較誤差：
    const struct {
        double hint;
        const char* shown;  // nullptr: no suffix
    } cases[] = {
        {0.0, nullptr},
        {-0.0, nullptr},
        {-0.5, "-0.500000"},
        {0.0000001, "0.000000"},
        {1234.5, "1234.500000"},
        {0.0000005000000001, "0.000001"},
        {1e20, "100000000000000000000.000000"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    for (const auto& c : cases) {
        const std::string expected = c.shown ? prefix + open + c.shown + "]" : prefix;
        EXPECT_EQ(std::string(TypeA(2, 4, 3, c.hint).GetDescription()), expected) << c.hint;
    }
}

TEST(ConditionDescription, HugeToleranceShowsEveryDigit) {
    // This number takes 317 characters: the sign, 309 digits, the point and six decimals. With the
    // 33 bytes before it and the closing bracket the description has 351.
    const std::string text(TypeA(2, 4, 3, -std::numeric_limits<double>::max()).GetDescription());
    // The last digits of the exact value, so output that is cut short or padded with zeros after
    // the leading digits fails.
    const std::string tail = "858368.000000]";
    // Asserted rather than expected, because the subtraction below would wrap around for a text
    // shorter than tail.
    ASSERT_GT(text.size(), 320u);
    EXPECT_NE(text.find("-179769313486231570"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

}  // namespace
