#pragma once

#include <stdexcept>

// A sidecar that is not written; what() says why, for the user.
class SidecarError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
