// CProfileFile on the system's profile functions.

#include <windows.h>

#include <vector>

#include "profile_file.h"

CProfileFile::CProfileFile(const char* path) : _path(path) {}

CProfileFile::~CProfileFile() = default;

std::string CProfileFile::GetText(const char* section, const char* key, const std::string& defaultText) const {
    // A value that doesn't fit comes back cut, with a count of one less than
    // the buffer's size (two less when a double-byte character was dropped at
    // the end): ask again with more room until it fits.
    std::vector<char> buffer(512);
    for (;;) {
        const auto size = static_cast<DWORD>(buffer.size());
        const DWORD length =
            GetPrivateProfileStringA(section, key, defaultText.c_str(), buffer.data(), size, _path.c_str());
        if (length + 2 < size) return std::string(buffer.data());
        buffer.resize(buffer.size() * 2);
    }
}

void CProfileFile::PutText(const char* section, const char* key, const std::string& text) const {
    WritePrivateProfileStringA(section, key, text.c_str(), _path.c_str());
}
