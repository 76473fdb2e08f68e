#include "decimal_text.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// White space of the C locale.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

const char* SkipDigits(const char* p) {
    while (IsDigit(*p)) ++p;
    return p;
}

// The power of ten just above the first non-zero digit of a mantissa: 3 for
// "123.4", -2 for "0.004". The mantissa holds a non-zero digit.
long LeadingDigitPosition(const char* begin, const char* integerEnd, const char* end) {
    while (begin != integerEnd && *begin == '0') ++begin;
    if (begin != integerEnd) return integerEnd - begin;
    const char* fraction = integerEnd + 1;
    const char* first = fraction;
    while (first != end && *first == '0') ++first;
    return -(first - fraction);
}

}  // namespace

std::string FixedText(double value) {
    // Sign, the integer digits of the largest double, point and six decimals.
    char text[1 + std::numeric_limits<double>::max_exponent10 + 1 + 1 + 6];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    return std::string(text, result.ptr);
}

double ReadDecimalPrefix(const char* text) {
    const char* p = text;
    while (IsSpace(*p)) ++p;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;

    const char* const mantissa = p;
    const char* const integerEnd = SkipDigits(mantissa);
    const char* end = integerEnd;
    if (*end == '.') end = SkipDigits(end + 1);
    const bool hasDigits = integerEnd != mantissa || end > integerEnd + 1;
    if (!hasDigits) return 0.0;
    const char* const mantissaEnd = end;
    long exponent = 0;
    if (*end == 'e' || *end == 'E') {
        const char* q = end + 1;
        const bool negativeExponent = *q == '-';
        if (*q == '+' || *q == '-') ++q;
        if (IsDigit(*q)) {
            for (; IsDigit(*q); ++q) exponent = std::min(exponent * 10 + (*q - '0'), 100000L);
            if (negativeExponent) exponent = -exponent;
            end = q;
        }
    }

    double magnitude = 0.0;
    if (std::from_chars(mantissa, end, magnitude).ec == std::errc::result_out_of_range) {
        // Beyond the range of double: an overflow becomes an infinity and an
        // underflow zero, as strtod gives them. Which of the two it is follows
        // from the decimal position of the first significant digit.
        magnitude = LeadingDigitPosition(mantissa, integerEnd, mantissaEnd) + exponent > 0
                        ? std::numeric_limits<double>::infinity()
                        : 0.0;
    }
    return negative ? -magnitude : magnitude;
}
