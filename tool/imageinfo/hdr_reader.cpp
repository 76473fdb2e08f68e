#include <algorithm>
#include <string>

#include "readers.h"

namespace {

// The eight orders of the resolution line, as the orientation that shows the
// stored picture upright. Radiance's y axis points up, so "-Y" runs from the
// top; with X first each scanline is a column of the picture.
struct Order {
    const char* first;
    const char* second;
    int orientation;
};

const Order kOrders[] = {
    {"-Y", "+X", 1}, {"-Y", "-X", 2}, {"+Y", "-X", 3}, {"+Y", "+X", 4},
    {"+X", "-Y", 5}, {"-X", "-Y", 6}, {"-X", "+Y", 7}, {"+X", "+Y", 8},
};

class ResolutionLine {
public:
    ResolutionLine(const unsigned char* begin, const unsigned char* end) : at_(begin), end_(end) {}

    // An axis with its direction, such as "-Y", and its number of pixels.
    bool Field(std::string& axis, std::int64_t& count) {
        if (end_ - at_ < 2) return false;
        axis.assign(at_, at_ + 2);
        at_ += 2;
        if (!Spaces()) return false;
        count = Number();
        return count >= 0;
    }
    bool Spaces() {
        const unsigned char* start = at_;
        while (at_ < end_ && (*at_ == ' ' || *at_ == '\t')) ++at_;
        return at_ > start;
    }
    bool AtEnd() const { return at_ == end_; }

private:
    // A decimal number; -1 when there is none. Past 15 digits it stays at 10^15.
    std::int64_t Number() {
        const unsigned char* start = at_;
        std::int64_t value = 0;
        for (; at_ < end_ && *at_ >= '0' && *at_ <= '9'; ++at_)
            value = std::min<std::int64_t>(value * 10 + (*at_ - '0'), 1000000000000000);
        return at_ > start ? value : -1;
    }

    const unsigned char* at_;
    const unsigned char* end_;
};

}  // namespace

// "#?RADIANCE" or "#?RGBE", lines of the header up to an empty one, then the
// resolution line: "-Y N +X M" for the usual picture of M by N, stored from
// the top row down, each row from the left; the other orders store it mirrored
// or turned. The stored size is a scanline's length by the number of scanlines.
ImageHeaderResult ReadHdr(FileBytes& bytes) {
    const unsigned char* data = bytes.Data();
    const unsigned char* end = data + bytes.Size();
    const char kEndOfHeader[] = "\n\n";
    const unsigned char* blank = std::search(data, end, kEndOfHeader, kEndOfHeader + 2);
    if (blank == end) return UnreadableHeader();
    const unsigned char* lineStart = blank + 2;
    const unsigned char* lineEnd = std::find(lineStart, end, '\n');
    if (lineEnd == end) return UnreadableHeader();
    ResolutionLine line(lineStart, lineEnd);
    std::string first, second;
    std::int64_t scanlines = 0, scanlineLength = 0;
    if (!line.Field(first, scanlines) || !line.Spaces() || !line.Field(second, scanlineLength)) return UnreadableHeader();
    line.Spaces();
    if (!line.AtEnd()) return UnreadableHeader();
    for (const Order& order : kOrders)
        if (first == order.first && second == order.second)
            return CheckedHeader(scanlineLength, scanlines, order.orientation);
    return UnreadableHeader();
}
