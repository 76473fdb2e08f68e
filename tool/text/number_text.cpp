#include "number_text.h"

#include <charconv>
#include <cmath>

std::string NumberText(double value) {
    if (std::isnan(value)) return "nan";  // whatever its sign bit
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string NumberText(double value, int digits) {
    if (std::isnan(value)) return "nan";
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    return std::string(buffer, result.ptr);
}
