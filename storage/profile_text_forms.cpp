#include "profile_text_forms.h"

#include <clocale>
#include <cstring>

#include <boost/lexical_cast.hpp>

#include "profile_blank.h"

std::string FormatProfileValue(std::int32_t value) { return boost::lexical_cast<std::string>(value); }

std::string FormatProfileValue(std::uint32_t value) { return boost::lexical_cast<std::string>(value); }

std::string FormatProfileValue(double value) {
    std::string text = boost::lexical_cast<std::string>(value);
    // Boost formats through the C library, which writes the decimal point of
    // whatever locale the host has set.
    const char* point = std::localeconv()->decimal_point;
    if (std::strcmp(point, ".") != 0) {
        const std::size_t at = text.find(point);
        if (at != std::string::npos) text.replace(at, std::strlen(point), ".");
    }
    // Some C libraries write two exponent digits, the file form has three.
    const std::size_t e = text.find('e');
    if (e != std::string::npos) {
        const std::size_t digits = e + 2;  // past the exponent's sign
        const std::size_t count = text.size() - digits;
        if (count < 3) text.insert(digits, 3 - count, '0');
    }
    return text;
}

template <typename T>
T ParseProfileValue(const std::string& text) {
    return boost::lexical_cast<T>(text);
}

template std::int32_t ParseProfileValue<std::int32_t>(const std::string&);
template std::uint32_t ParseProfileValue<std::uint32_t>(const std::string&);
template double ParseProfileValue<double>(const std::string&);

std::string QuoteProfileText(const std::string& text) {
    if (text.empty()) return text;
    const auto first = static_cast<unsigned char>(text.front());
    const auto last = static_cast<unsigned char>(text.back());
    if (first == '"' || first == '\'' || IsProfileBlank(first) || IsProfileBlank(last)) return '"' + text + '"';
    return text;
}
