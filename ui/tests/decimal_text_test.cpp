/*
 * Checks that ReadDecimalPrefix and FixedText treat decimals the same way whatever locale the
 * process has set. The first test runs a table through the reader, and the second switches the
 * locale, calls both functions and then switches back.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <string>

#include "ui/decimal_text.h"

namespace {

// Reading stops at the first character that cannot continue the number: "1e+" gives 1, and "0x10"
// gives 0. Size is judged after the exponent is applied, so "0.0001e312" is 1e308, not infinity.
TEST(DecimalText, ReadsLikeAtofInTheCLocale) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"0.01", 0.01},      {"", 0.0},           {"abc", 0.0},     {"0.5abc", 0.5},   {"1e-3", 0.001},
        {" \t\n-2.5", -2.5}, {"+7", 7.0},         {".5", 0.5},      {"5.", 5.0},       {".", 0.0},
        {"-", 0.0},          {"-.e1", 0.0},       {"1e", 1.0},      {"1e+", 1.0},      {"2E2x", 200.0},
        {"1,5", 1.0},        {"0x10", 0.0},       {"inf", 0.0},     {"nan", 0.0},      {"- 1", 0.0},
        {"1e400", inf},      {"-1e400", -inf},    {"1e-400", 0.0},  {"0.0001e312", 1e308},
        {"123456e-330", 0.0}, {"5e-324", 5e-324}, {"1e99999999999999999999", inf},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadDecimalPrefix(c.text), c.value) << '"' << c.text << '"';
}

TEST(DecimalText, KeepsThePointUnderADecimalCommaLocale) {
    // Copied into a string because a later setlocale call may overwrite the buffer it returned.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "German") && !std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma here";
    const double read = ReadDecimalPrefix("0.5");
    const std::string shown = FixedText(0.25);
    // The locale belongs to the whole process, so it is restored before the checks.
    std::setlocale(LC_ALL, before.c_str());
    EXPECT_EQ(read, 0.5);
    EXPECT_EQ(shown, "0.250000");
}

}  // namespace
