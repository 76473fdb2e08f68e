#include "ratio_names.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>

RoundedRatio::RoundedRatio(double ratio) {
    // Scientific notation with two decimals is the correctly rounded value:
    // "1.33e+00".
    char buffer[32];
    const auto result = std::to_chars(buffer, std::end(buffer), ratio, std::chars_format::scientific, 2);
    const std::string text(buffer, result.ptr);
    _digits = (text[0] - '0') * 100 + (text[2] - '0') * 10 + (text[3] - '0');
    _exponent = std::atoi(text.c_str() + text.find('e') + 1);
}

std::string RoundedRatio::Text() const {
    std::string digits = std::to_string(_digits);
    const int point = _exponent + 1;  // digits before the decimal point
    if (point <= 0) digits = "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    else if (point < 3) digits.insert(static_cast<std::size_t>(point), ".");
    else digits += std::string(static_cast<std::size_t>(point - 3), '0');
    if (digits.find('.') != std::string::npos) {
        digits.erase(digits.find_last_not_of('0') + 1);
        if (digits.back() == '.') digits.pop_back();
    }
    return digits;
}

double RoundedRatio::Value() const {
    const std::string text = Text();
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

namespace {

struct Fraction {
    double width;
    double height;
    const char* text;  // landscape form; empty: the terms as integers
};

// The ratios photos, screens and films commonly have, in landscape form.
const Fraction kUsual[] = {
    {1, 1, "1:1"},     {5, 4, "5:4"},   {4, 3, "4:3"},         {3, 2, "3:2"},   {16, 10, "16:10"},
    {5, 3, "5:3"},     {16, 9, "16:9"}, {2, 1, "2:1"},         {19.5, 9, "19.5:9"}, {20, 9, "20:9"},
    {21, 9, "21:9"},   {3, 1, "3:1"},   {32, 9, "32:9"},
};

constexpr double kUsualWithin = 0.03;
constexpr int kLargestTerm = 10;

// How far apart two ratios are, the same for a ratio and its reciprocal.
double Distance(double a, double b) { return std::fabs(std::log(a / b)); }

}  // namespace

std::string NearestSimpleFraction(double ratio) {
    // Portrait ratios are named as the landscape ones with the terms swapped.
    const bool portrait = ratio < 1;
    const double wide = portrait ? 1 / ratio : ratio;
    auto shown = [portrait](const std::string& longer, const std::string& shorter) {
        return portrait ? shorter + ":" + longer : longer + ":" + shorter;
    };

    const Fraction* usual = nullptr;
    for (const Fraction& f : kUsual)
        if (!usual || Distance(wide, f.width / f.height) < Distance(wide, usual->width / usual->height)) usual = &f;
    if (Distance(wide, usual->width / usual->height) <= std::log1p(kUsualWithin)) {
        const std::string text = usual->text;
        const std::size_t colon = text.find(':');
        return shown(text.substr(0, colon), text.substr(colon + 1));
    }

    // The smallest shorter term wins a tie, so the fraction is in lowest terms.
    double bestLonger = 1, bestShorter = 1;
    for (int shorter = 1; shorter <= kLargestTerm; ++shorter) {
        const double longer = std::max(1.0, std::round(wide * shorter));
        if (Distance(wide, longer / shorter) < Distance(wide, bestLonger / bestShorter)) {
            bestLonger = longer;
            bestShorter = shorter;
        }
    }
    char buffer[32];
    const auto end = std::to_chars(buffer, std::end(buffer), bestLonger, std::chars_format::fixed, 0).ptr;
    return shown(std::string(buffer, end), std::to_string(static_cast<int>(bestShorter)));
}
