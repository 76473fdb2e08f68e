#include <algorithm>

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

}  // namespace

// stb reads only the binary forms with grey or colour pixels (P5, P6), so the
// header of all six forms is read here: magic, width and height.
ImageHeaderResult ReadPnm(FileBytes& bytes) {
    const unsigned char* data = bytes.Data();
    const std::size_t size = bytes.Size();
    std::size_t at = 2;
    if (size < 3 || (!IsSpace(data[at]) && data[at] != '#')) return UnreadableHeader();
    const std::int64_t width = Number(data, size, at);
    const std::int64_t height = Number(data, size, at);
    if (width < 0 || height < 0) return UnreadableHeader();
    return CheckedHeader(width, height, 1);
}
