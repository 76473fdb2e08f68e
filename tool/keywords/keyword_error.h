#pragma once

#include <stdexcept>

// An XMP packet that keywords cannot be merged into; what() says why, for the
// user.
class KeywordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
