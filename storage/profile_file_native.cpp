// CProfileFile on our own back end, where the system's profile functions don't exist.

#include "ini_file.h"
#include "profile_file.h"

CProfileFile::CProfileFile(const char* path) : _path(path) { IniFile::OpenSession(_path); }

CProfileFile::~CProfileFile() { IniFile::CloseSession(_path); }

std::string CProfileFile::GetText(const char* section, const char* key, const std::string& defaultText) const {
    return IniFile::GetString(_path, section, key, defaultText.c_str());
}

void CProfileFile::PutText(const char* section, const char* key, const std::string& text) const {
    IniFile::WriteString(_path, section, key, text.c_str());
}
