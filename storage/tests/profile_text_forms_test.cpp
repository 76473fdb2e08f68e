#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include <boost/lexical_cast/bad_lexical_cast.hpp>

#include "storage/profile_text_forms.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(ProfileTextForms, WrittenForms) {
    EXPECT_EQ(FormatProfileValue(std::int32_t{0}), "0");
    EXPECT_EQ(FormatProfileValue(std::int32_t{-5}), "-5");
    EXPECT_EQ(FormatProfileValue(std::numeric_limits<std::int32_t>::min()), "-2147483648");
    EXPECT_EQ(FormatProfileValue(std::uint32_t{3}), "3");
    EXPECT_EQ(FormatProfileValue(std::numeric_limits<std::uint32_t>::max()), "4294967295");

    const struct {
        double value;
        const char* text;
    } doubles[] = {
        {0.0, "0"},
        {-0.0, "-0"},
        {0.01, "0.01"},
        {0.05, "0.050000000000000003"},
        {0.1, "0.10000000000000001"},
        {-2.5, "-2.5"},
        {0.0001, "0.0001"},
        {0.00001, "1.0000000000000001e-005"},
        {1e16, "10000000000000000"},
        {1e17, "1e+017"},
        {1e20, "1e+020"},
        {-9.5367431640625e-07, "-9.5367431640625e-007"},  // -2^-20
        {5e-324, "4.9406564584124654e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {kNaN, "nan"},
        {-kNaN, "-nan"},
        {kInf, "inf"},
        {-kInf, "-inf"},
    };
    for (const auto& c : doubles) EXPECT_EQ(FormatProfileValue(c.value), c.text) << c.text;
}

template <typename T>
void ExpectAccepted(const char* text, std::optional<T> expected) {
    if (expected) {
        EXPECT_EQ(ParseProfileValue<T>(text), *expected) << '"' << text << '"';
    } else {
        EXPECT_THROW(ParseProfileValue<T>(text), boost::bad_lexical_cast) << '"' << text << '"';
    }
}

TEST(ProfileTextForms, AcceptedIntegers) {
    const struct {
        const char* text;
        std::optional<std::int32_t> value;
    } signedCases[] = {
        {"007", 7}, {"+7", 7}, {"-0", 0}, {"-2147483648", INT32_MIN}, {"2147483647", INT32_MAX},
        {"2147483648", {}}, {"-2147483649", {}}, {"1,000", {}}, {"0x10", {}}, {"7a", {}},
        {"+", {}}, {"-", {}}, {"", {}}, {" 7", {}}, {"7 ", {}}, {"+-7", {}},
    };
    for (const auto& c : signedCases) ExpectAccepted<std::int32_t>(c.text, c.value);

    const struct {
        const char* text;
        std::optional<std::uint32_t> value;
    } unsignedCases[] = {
        {"-1", 4294967295u}, {"4294967295", 4294967295u}, {"+2", 2u}, {"-0", 0u},
        {"-4294967295", 1u}, {"4294967296", {}}, {"-4294967296", {}}, {"2.0", {}}, {"abc", {}}, {"", {}},
    };
    for (const auto& c : unsignedCases) ExpectAccepted<std::uint32_t>(c.text, c.value);
}

TEST(ProfileTextForms, AcceptedDoubles) {
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"1e5", 1e5}, {"1.5e-3", 0.0015}, {"1E+5", 1e5}, {".5", 0.5}, {"5.", 5.0}, {"+.5e-2", 0.005},
        {"0.050000000000000003", 0.05}, {"1.0000000000000001e-005", 0.00001}, {"1e-400", 0.0},
        {"1e", {}}, {"1.5e+", {}}, {"1.5e-", {}}, {"1,5", {}}, {".", {}}, {"", {}}, {" 1", {}}, {"1 ", {}},
        {"0x10", {}}, {"1e400", {}}, {"infin", {}}, {"nan(", {}}, {"in", {}},
    };
    for (const auto& c : cases) ExpectAccepted<double>(c.text, c.value);

    const struct {
        const char* text;
        double value;  // an infinity or a NaN of this sign
    } special[] = {
        {"INF", kInf}, {"-Infinity", -kInf}, {"+inf", kInf}, {"NaN", kNaN}, {"-nan", -kNaN},
        {"nan(1)", kNaN}, {"-NAN()", -kNaN},
    };
    for (const auto& c : special) {
        const double read = ParseProfileValue<double>(c.text);
        EXPECT_EQ(std::isnan(read), std::isnan(c.value)) << c.text;
        EXPECT_EQ(std::isinf(read), std::isinf(c.value)) << c.text;
        EXPECT_EQ(std::signbit(read), std::signbit(c.value)) << c.text;
    }
}

TEST(ProfileTextForms, DoublesComeBackExactly) {
    std::mt19937_64 random(20240611);
    for (int i = 0; i < 20000; ++i) {
        std::uint64_t bits = random();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        const double read = ParseProfileValue<double>(FormatProfileValue(value));
        if (std::isnan(value)) {
            EXPECT_TRUE(std::isnan(read));
            EXPECT_EQ(std::signbit(read), std::signbit(value));
        } else {
            EXPECT_EQ(std::memcmp(&read, &value, sizeof value), 0) << FormatProfileValue(value);
        }
    }
}

// A host may switch the C library to a locale with a decimal comma.
TEST(ProfileTextForms, DecimalPointWhateverTheLocale) {
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "German") && !std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        GTEST_SKIP() << "no locale with a decimal comma";
    }
    const std::string text = FormatProfileValue(0.5);
    const std::string exponent = FormatProfileValue(1.5e-7);
    std::setlocale(LC_NUMERIC, before.c_str());
    EXPECT_EQ(text, "0.5");
    EXPECT_EQ(exponent, "1.4999999999999999e-007");
}

TEST(ProfileTextForms, Quoting) {
    const struct {
        const char* text;
        const char* written;
    } cases[] = {
        {"", ""},
        {"Shape", "Shape"},
        {" a", "\" a\""},
        {"a ", "\"a \""},
        {"\ta", "\"\ta\""},
        {"a\x1a", "\"a\x1a\""},
        {"\"a\"", "\"\"a\"\""},
        {"a\"", "a\""},
        {"'a'", "\"'a'\""},
        {"a'", "a'"},
        {"in \" side", "in \" side"},
        {"\x1c", "\x1c"},
    };
    for (const auto& c : cases) EXPECT_EQ(QuoteProfileText(c.text), c.written) << c.text;
}

}  // namespace
