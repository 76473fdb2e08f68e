#include "text_encoder.h"

#include <cstdio>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>
#endif

namespace {

constexpr unsigned kUtf8CodePage = 65001;

// The length of the sequence at text[i] of text known to be UTF-8.
std::size_t SequenceLength(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// "é" (U+00E9), or the code alone for a character that does not print.
std::string CharacterName(std::string_view character) {
    const auto lead = static_cast<unsigned char>(character[0]);
    char32_t code = character.size() == 1 ? lead : lead & (0x3F >> (character.size() - 1));
    for (std::size_t k = 1; k < character.size(); ++k)
        code = (code << 6) | (static_cast<unsigned char>(character[k]) & 0x3F);
    char number[16];
    std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(code));
    if (code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0)) return number;
    return "\"" + std::string(character) + "\" (" + number + ")";
}

}  // namespace

#if defined(_WIN32)

TextEncoder::TextEncoder(unsigned codePage) : _codePage(codePage), _back(codePage) {}

TextEncoder::~TextEncoder() = default;

bool TextEncoder::Encode(std::string_view text, std::string& out) {
    out.clear();
    if (text.empty()) return true;
    const int size = static_cast<int>(text.size());
    const int wideLength = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (wideLength <= 0) return false;
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), wideLength);
    // No best-fit substitutes; some code pages take no flags, and for them the
    // reading back alone tells a substitute.
    BOOL lost = FALSE;
    DWORD flags = WC_NO_BEST_FIT_CHARS;
    BOOL* lostFlag = &lost;
    int length = WideCharToMultiByte(_codePage, flags, wide.data(), wideLength, nullptr, 0, nullptr, lostFlag);
    if (length <= 0 && GetLastError() == ERROR_INVALID_FLAGS) {
        flags = 0;
        lostFlag = nullptr;
        length = WideCharToMultiByte(_codePage, flags, wide.data(), wideLength, nullptr, 0, nullptr, lostFlag);
    }
    if (length <= 0 || lost) return false;
    out.resize(static_cast<std::size_t>(length));
    WideCharToMultiByte(_codePage, flags, wide.data(), wideLength, out.data(), length, nullptr, lostFlag);
    return !lost;
}

#else

namespace {

const iconv_t kNoIconv = reinterpret_cast<iconv_t>(-1);

}  // namespace

TextEncoder::TextEncoder(unsigned codePage) : _codePage(codePage), _back(codePage), _iconv(kNoIconv) {
    if (codePage == kUtf8CodePage) return;
    _iconv = iconv_open(("CP" + std::to_string(codePage)).c_str(), "UTF-8");
    if (_iconv == kNoIconv) throw std::invalid_argument("code page " + std::to_string(codePage) +
                                                        " is not known on this system");
}

TextEncoder::~TextEncoder() {
    if (_iconv != kNoIconv) iconv_close(_iconv);
}

bool TextEncoder::Encode(std::string_view text, std::string& out) {
    iconv(_iconv, nullptr, nullptr, nullptr, nullptr);
    std::vector<char> buffer(text.size() * 4 + 16);
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* outPointer = buffer.data();
    std::size_t outLeft = buffer.size();
    const std::size_t failed = static_cast<std::size_t>(-1);
    if (iconv(_iconv, &in, &inLeft, &outPointer, &outLeft) == failed) return false;
    // A code page with shift states ends in its initial state.
    if (iconv(_iconv, nullptr, nullptr, &outPointer, &outLeft) == failed) return false;
    out.assign(buffer.data(), outPointer);
    return true;
}

#endif

bool TextEncoder::RoundTrips(std::string_view text, std::string& out) {
    if (_codePage == kUtf8CodePage) {
        out.assign(text);
        return EscapeInvalidUtf8(text) == text;
    }
    if (!Encode(text, out)) return false;
    const std::optional<std::string> back = _back.ToUtf8Exactly(out);
    return back && *back == text;
}

std::string TextEncoder::FromUtf8(std::string_view text) {
    if (EscapeInvalidUtf8(text) != text) throw TextEncodingError("the text is not UTF-8");
    std::string out;
    if (RoundTrips(text, out)) return out;
    std::string one;
    for (std::size_t i = 0; i < text.size(); i += SequenceLength(text, i)) {
        const std::string_view character = text.substr(i, SequenceLength(text, i));
        if (!RoundTrips(character, one))
            throw TextEncodingError("the character " + CharacterName(character) + " cannot be written in code page " +
                                    std::to_string(_codePage));
    }
    throw TextEncodingError("the text cannot be written in code page " + std::to_string(_codePage));
}
