#pragma once

#include <string>

// Numbers as the dialogs show and read them, independent of any C locale:
// the decimal mark is always ".".

// The fixed-point form of printf's "%f": sign, every integer digit, "." and six
// decimals rounded to nearest. Infinities and NaN read "inf", "-inf", "nan".
std::string FixedText(double value);

// Reads a number the way atof does in the C locale: leading white space, an
// optional sign, digits with an optional point and fraction, an optional
// exponent; stops at the first character that does not fit. Text that does
// not begin with a number gives 0; a number too large gives an infinity.
double ReadDecimalPrefix(const char* text);
