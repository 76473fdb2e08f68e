#pragma once

#include <cstdint>
#include <string>

// Text forms of values in a profile file, the same on every build: integers in
// plain decimal, doubles with 17 significant digits, "." as the decimal point
// and a three-digit exponent ("1e+020"), "nan", "-nan", "inf", "-inf".
// Conversions are Boost's lexical_cast; a text that doesn't convert raises
// boost::bad_lexical_cast.
std::string FormatProfileValue(std::int32_t value);
std::string FormatProfileValue(std::uint32_t value);
std::string FormatProfileValue(double value);

// Defined for std::int32_t, std::uint32_t and double.
template <typename T>
T ParseProfileValue(const std::string& text);

// The text to hand to the platform so that a read gives back exactly `text`:
// between double quotes when the platform would otherwise trim blanks off its
// ends or take a leading quote for an enclosing pair.
std::string QuoteProfileText(const std::string& text);
