#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tool/imageinfo/byte_order.h"

// Numbers in a file's bytes, big-endian (JPEG, PNG, Photoshop, IPTC, ISO
// media) or little-endian (RIFF), read and written as byte_order.h does.
// Callers check the bounds.

// size bytes (at most 8) at at.
inline std::uint64_t BigNumber(std::string_view bytes, std::size_t at, unsigned size) {
    return BigEndian(reinterpret_cast<const unsigned char*>(bytes.data()) + at, static_cast<int>(size));
}

inline std::uint32_t Big16(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint32_t>(BigNumber(bytes, at, 2));
}

inline std::uint32_t Big32(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint32_t>(BigNumber(bytes, at, 4));
}

inline std::uint32_t Little32(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint32_t>(LittleEndian(reinterpret_cast<const unsigned char*>(bytes.data()) + at, 4));
}

// value in size bytes (at most 8), big-endian; false, and nothing appended,
// where it does not fit them.
inline bool AppendBig(std::string& out, std::uint64_t value, unsigned size) {
    if (size < 8 && value >> (8 * size) != 0) return false;
    AppendBigEndian(out, value, static_cast<int>(size));
    return true;
}

inline void AppendBig16(std::string& out, std::uint32_t value) { AppendBigEndian(out, value, 2); }

inline void AppendBig32(std::string& out, std::uint32_t value) { AppendBigEndian(out, value, 4); }

inline void AppendLittle32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

inline bool StartsWith(std::string_view bytes, std::string_view prefix) {
    return bytes.substr(0, prefix.size()) == prefix;
}
