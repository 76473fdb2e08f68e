#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "text_converter.h"

// A text that cannot be written in the code page; what() names the character.
class TextEncodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes UTF-8 texts in one code page, for texts that go into a rule file. A
// text is taken only when it reads back as itself: a character the code page
// lacks is refused, never replaced by a look-alike or a question mark.
class TextEncoder {
public:
    // Throws std::invalid_argument for a code page this system cannot convert.
    explicit TextEncoder(unsigned codePage);
    ~TextEncoder();
    TextEncoder(const TextEncoder&) = delete;
    TextEncoder& operator=(const TextEncoder&) = delete;

    // Throws TextEncodingError for text that is not UTF-8 or holds a character
    // the code page cannot hold.
    std::string FromUtf8(std::string_view text);

private:
    // The text in the code page as the system converts it; false when it does not.
    bool Encode(std::string_view text, std::string& out);
    bool RoundTrips(std::string_view text, std::string& out);

    unsigned _codePage;
    TextConverter _back;
#if !defined(_WIN32)
    iconv_t _iconv;
#endif
};
