#pragma once

#include <string>

// The shortest decimal text that reads back as the same double, with "." as
// the decimal point whatever the locale; "inf", "-inf" and "nan" otherwise.
std::string NumberText(double value);

// The value to that many significant digits (1 to 17), without trailing
// zeros: 1.33333 for 4/3 to 6; the same words as NumberText otherwise.
std::string NumberText(double value, int digits);
