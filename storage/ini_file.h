#pragma once

#include <string>

// Our own back end for profile files, answering like the system's profile
// functions (see IniDocument) and never leaving a half-written file.
//
// While a session is open for a path, reads and writes of that path share one
// copy of the file in memory, and the file is replaced once, when the last
// session for it closes; so a whole rule set is read or written in time that
// grows with its size, not with its square. Without a session each call reads
// the file, and each write that changes something replaces it.
class IniFile {
public:
    static std::string GetString(const std::string& path, const char* section, const char* key,
                                 const char* defaultText);
    static void WriteString(const std::string& path, const char* section, const char* key, const char* value);

    static void OpenSession(const std::string& path);
    static void CloseSession(const std::string& path) noexcept;
};
