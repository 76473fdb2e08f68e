#include <algorithm>
#include <string>

#include "readers.h"

namespace {

bool IsSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Whitespace and comments (from '#' to the end of the line) before a number.
void SkipSeparators(const unsigned char* data, std::size_t size, std::size_t& at) {
    while (at < size) {
        if (IsSpace(data[at])) {
            ++at;
        } else if (data[at] == '#') {
            while (at < size && data[at] != '\n' && data[at] != '\r') ++at;
        } else {
            return;
        }
    }
}

// A decimal number ending in whitespace or a comment; -1 when there is none.
// Past 15 digits it stays at 10^15: too large either way.
std::int64_t Number(const unsigned char* data, std::size_t size, std::size_t& at) {
    SkipSeparators(data, size, at);
    const std::size_t start = at;
    std::int64_t value = 0;
    for (; at < size && data[at] >= '0' && data[at] <= '9'; ++at)
        value = std::min<std::int64_t>(value * 10 + (data[at] - '0'), 1000000000000000);
    if (at == start || at == size || !(IsSpace(data[at]) || data[at] == '#')) return -1;
    return value;
}

// PAM's header: lines of a keyword and its value up to ENDHDR; the size is
// in WIDTH and HEIGHT, in any order among the others.
ImageHeaderResult ReadPam(const unsigned char* data, std::size_t size) {
    std::int64_t width = -1, height = -1;
    std::size_t at = 2;
    for (;;) {
        SkipSeparators(data, size, at);
        const std::size_t start = at;
        while (at < size && !IsSpace(data[at])) ++at;
        if (at == size) return UnreadableHeader();
        const std::string keyword(data + start, data + at);
        if (keyword == "ENDHDR") break;
        if (keyword == "WIDTH") {
            width = Number(data, size, at);
        } else if (keyword == "HEIGHT") {
            height = Number(data, size, at);
        } else {
            while (at < size && data[at] != '\n') ++at;
        }
    }
    if (width < 0 || height < 0) return UnreadableHeader();
    return CheckedHeader(width, height, 1);
}

}  // namespace

// P1 to P6, plain and raw, and the floating-point PF and Pf give the width and
// height right after the magic; P7 (PAM) names them. PF's rows are stored from
// the bottom up; the picture is shown upright.
ImageHeaderResult ReadPnm(FileBytes& bytes) {
    const unsigned char* data = bytes.Data();
    const std::size_t size = bytes.Size();
    std::size_t at = 2;
    if (size < 3 || (!IsSpace(data[at]) && data[at] != '#')) return UnreadableHeader();
    if (data[1] == '7') return ReadPam(data, size);
    const std::int64_t width = Number(data, size, at);
    const std::int64_t height = Number(data, size, at);
    if (width < 0 || height < 0) return UnreadableHeader();
    return CheckedHeader(width, height, 1);
}
