#include "byte_order.h"
#include "readers.h"

// Version 1 (PSD) and 2 (PSB, sides up to 300,000) share the header; every
// colour mode and depth has its size there, height first.
ImageHeaderResult ReadPsd(FileBytes& bytes) {
    const unsigned char* data = bytes.Data();
    const std::size_t kHeaderSize = 26;
    if (bytes.Size() < kHeaderSize) return UnreadableHeader();
    const std::uint64_t version = BigEndian(data + 4, 2);
    if (version != 1 && version != 2) return UnreadableHeader();
    return CheckedHeader(static_cast<std::int64_t>(BigEndian(data + 18, 4)),
                         static_cast<std::int64_t>(BigEndian(data + 14, 4)), 1);
}
