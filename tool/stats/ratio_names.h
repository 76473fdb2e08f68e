#pragma once

#include <string>

// A ratio rounded to three significant digits: ratios this close are counted
// as one when the most common ratios are sought. The set of values is bounded
// (a few thousand for every ratio of two 32-bit sizes), so a count per value
// takes memory independent of the number of images.
class RoundedRatio {
public:
    // A positive, finite ratio.
    explicit RoundedRatio(double ratio);

    // Decimal notation without exponent or trailing zeros: "1.33", "0.563", "1500".
    std::string Text() const;
    double Value() const;

    bool operator<(const RoundedRatio& other) const {
        return _exponent != other._exponent ? _exponent < other._exponent : _digits < other._digits;
    }

private:
    int _digits = 100;  // 100 to 999: the value is _digits * 10^(_exponent - 2)
    int _exponent = 0;
};

// The nearest of the usual picture ratios (4:3, 3:2, 16:9, 19.5:9, ... and
// their portrait forms) when one lies within 3%, otherwise the nearest
// fraction whose smaller term is at most 10: "4:3", "9:16", "7:1". A
// positive, finite ratio.
std::string NearestSimpleFraction(double ratio);
