/*
 * Tells which bytes lead a double-byte character and, on Windows, whether a file's bytes survive
 * decoding and encoding in the ANSI code page. The table is built at the first call, in a static
 * that C++ initializes once even when threads race for it.
 */
#include "system_code_page.h"

#if defined(_WIN32)

#include <windows.h>

#include <climits>
#include <string>

const LeadBytes& SystemLeadBytes() {
    static const LeadBytes leadBytes = [] {
        LeadBytes bytes;
        for (unsigned c = 0; c < 256; ++c) bytes[c] = IsDBCSLeadByte(static_cast<BYTE>(c)) != 0;
        return bytes;
    }();
    return leadBytes;
}

bool SystemReadsAsBytes(std::string_view bytes) {
    for (const std::string_view mark : {"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"}) {
        if (bytes.substr(0, mark.size()) == mark) return false;
    }
    // MultiByteToWideChar fails for a length of zero, so an empty file is answered before it.
    if (bytes.empty()) return true;
    if (bytes.size() > INT_MAX) return false;
    const int size = static_cast<int>(bytes.size());
    const int wideSize = MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, nullptr, 0);
    std::wstring text(static_cast<std::size_t>(wideSize), L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, text.data(), wideSize);
    // Equal lengths also guarantee that the second conversion fits in the buffer of size bytes
    // below.
    if (WideCharToMultiByte(CP_ACP, 0, text.data(), wideSize, nullptr, 0, nullptr, nullptr) != size) return false;
    std::string again(bytes.size(), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), wideSize, again.data(), size, nullptr, nullptr);
    return again == bytes;
}

#else

const LeadBytes& SystemLeadBytes() {
    static const LeadBytes leadBytes = [] {
        LeadBytes bytes;
        for (unsigned c = 0x81; c <= 0x9F; ++c) bytes.set(c);
        for (unsigned c = 0xE0; c <= 0xFC; ++c) bytes.set(c);
        return bytes;
    }();
    return leadBytes;
}

#endif
