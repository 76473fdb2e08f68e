// CProfileFile on Windows: our own back end, or the system's profile
// functions for the files that only they read right.

#include <windows.h>

#include <string_view>
#include <vector>

#include "ini_file.h"
#include "profile_file.h"
#include "system_code_page.h"
#include "whole_file.h"

namespace {

// The file that the system's functions take a path for: a bare file name,
// with neither a folder nor a drive, names one in the Windows folder.
std::string SystemProfilePath(const char* path) {
    const std::string_view name(path);
    const LeadBytes& leadBytes = SystemLeadBytes();
    for (std::size_t at = 0; at < name.size(); at += leadBytes[static_cast<unsigned char>(name[at])] ? 2 : 1) {
        if (name[at] == '\\' || name[at] == '/' || (at == 1 && name[at] == ':')) return std::string(name);
    }
    char folder[MAX_PATH];
    const UINT length = GetWindowsDirectoryA(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return std::string(name);
    return std::string(folder, length) + "\\" + std::string(name);
}

bool OnlyTheSystemReadsRight(const std::string& path) {
    std::string bytes;
    return !ReadWholeFile(path, bytes) || !SystemReadsAsBytes(bytes);
}

}  // namespace

CProfileFile::CProfileFile(const char* path)
    : _path(SystemProfilePath(path)), _system(OnlyTheSystemReadsRight(_path)) {
    if (!_system) IniFile::OpenSession(_path);
}

CProfileFile::~CProfileFile() {
    if (!_system) IniFile::CloseSession(_path);
}

std::string CProfileFile::GetText(const char* section, const char* key, const std::string& defaultText) const {
    if (!_system) return IniFile::GetString(_path, section, key, defaultText.c_str());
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
    if (!_system) {
        IniFile::WriteString(_path, section, key, text.c_str());
    } else {
        WritePrivateProfileStringA(section, key, text.c_str(), _path.c_str());
    }
}
