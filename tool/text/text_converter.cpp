#include "text_converter.h"

#include <stdexcept>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>
#endif

namespace {

constexpr unsigned kUtf8CodePage = 65001;

std::invalid_argument UnknownCodePage(unsigned codePage) {
    return std::invalid_argument("code page " + std::to_string(codePage) + " is not known on this system");
}

// Length of the well-formed UTF-8 sequence at text[i], or 0.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return 1;
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return length;
}

}  // namespace

void AppendByteEscape(std::string& out, unsigned char byte) {
    static const char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
}

std::string EscapeInvalidUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    // Runs of well-formed sequences are copied whole: most names are ASCII.
    std::size_t run = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = Utf8SequenceLength(bytes, i);
        if (length == 0) {
            out.append(bytes, run, i - run);
            AppendByteEscape(out, static_cast<unsigned char>(bytes[i]));
            run = ++i;
        } else {
            i += length;
        }
    }
    out.append(bytes, run, bytes.size() - run);
    return out;
}

#if defined(_WIN32)

namespace {

// UTF-16 of text, or an empty result when any byte does not convert.
std::wstring Widen(unsigned codePage, const char* text, int length) {
    const int wide = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text, length, nullptr, 0);
    if (wide <= 0) return std::wstring();
    std::wstring out(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text, length, out.data(), wide);
    return out;
}

void AppendUtf8(std::string& out, const std::wstring& wide) {
    const int size = static_cast<int>(wide.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(length));
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, out.data() + at, length, nullptr, nullptr);
}

}  // namespace

TextConverter::TextConverter(unsigned codePage) : _codePage(codePage) {
    if (!IsValidCodePage(codePage)) throw UnknownCodePage(codePage);
}

TextConverter::~TextConverter() = default;

std::string TextConverter::Convert(std::string_view text, bool& complete) {
    complete = true;
    if (_codePage == kUtf8CodePage) {
        std::string out = EscapeInvalidUtf8(text);
        complete = out == text;
        return out;
    }
    std::string out;
    const std::wstring whole = Widen(_codePage, text.data(), static_cast<int>(text.size()));
    if (!whole.empty() || text.empty()) {
        AppendUtf8(out, whole);
        return out;
    }
    // Some byte does not convert: go character by character, taking the
    // shortest run of bytes that converts (a code page character has at most
    // four), and escape a byte that starts no such run.
    for (std::size_t i = 0; i < text.size();) {
        std::size_t taken = 0;
        for (std::size_t length = 1; length <= 4 && i + length <= text.size(); ++length) {
            const std::wstring one = Widen(_codePage, text.data() + i, static_cast<int>(length));
            if (!one.empty()) {
                AppendUtf8(out, one);
                taken = length;
                break;
            }
        }
        if (taken == 0) {
            AppendByteEscape(out, static_cast<unsigned char>(text[i]));
            complete = false;
            taken = 1;
        }
        i += taken;
    }
    return out;
}

#else

namespace {

const iconv_t kNoIconv = reinterpret_cast<iconv_t>(-1);

}  // namespace

TextConverter::TextConverter(unsigned codePage) : _iconv(kNoIconv) {
    if (codePage == kUtf8CodePage) return;  // checked by hand, no iconv needed
    const std::string name = "CP" + std::to_string(codePage);
    _iconv = iconv_open("UTF-8", name.c_str());
    if (_iconv == kNoIconv) throw UnknownCodePage(codePage);
}

TextConverter::~TextConverter() {
    if (_iconv != kNoIconv) iconv_close(_iconv);
}

std::string TextConverter::Convert(std::string_view text, bool& complete) {
    complete = true;
    if (_iconv == kNoIconv) {
        std::string out = EscapeInvalidUtf8(text);
        complete = out == text;
        return out;
    }
    iconv(_iconv, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    std::vector<char> buffer(text.size() * 3 + 16);
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    while (inLeft > 0) {
        char* outPointer = buffer.data();
        std::size_t outLeft = buffer.size();
        const std::size_t done = iconv(_iconv, &in, &inLeft, &outPointer, &outLeft);
        out.append(buffer.data(), static_cast<std::size_t>(outPointer - buffer.data()));
        if (done != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) continue;
        // EILSEQ or an incomplete character at the end: escape one byte, go on.
        AppendByteEscape(out, static_cast<unsigned char>(*in));
        complete = false;
        ++in;
        --inLeft;
        iconv(_iconv, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

#endif

std::string TextConverter::ToUtf8(std::string_view text) {
    bool complete;
    return Convert(text, complete);
}

std::optional<std::string> TextConverter::ToUtf8Exactly(std::string_view text) {
    bool complete;
    std::string out = Convert(text, complete);
    if (!complete) return std::nullopt;
    return out;
}
