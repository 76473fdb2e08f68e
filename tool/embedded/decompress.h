#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// XMP packets that their containers store compressed: with zlib's deflate
// (PNG's compressed text, HEIF's deflated items) or Brotli (JPEG XL's brob
// boxes).

// The most a compressed XMP packet decompresses to: far beyond any real one.
constexpr std::size_t kLargestPacket = 64 << 20;

enum class Compression {
    Zlib,        // deflate in zlib's format
    RawDeflate,  // a deflate stream without zlib's header and checksum
    Brotli,
};

struct Decompressed {
    std::string bytes;
    std::size_t used = 0;  // how many bytes of the input the stream took
};

// The stream that data starts with, decompressed: nothing where it is
// damaged, cut short, or would decompress to more than kLargestPacket.
std::optional<Decompressed> Decompress(std::string_view data, Compression compression);
