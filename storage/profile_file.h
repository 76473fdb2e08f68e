#pragma once

#include <cstdint>
#include <string>

#include "plugin/cstring.h"

// One profile file, named by its path, with typed reads and writes of single
// values in the forms of profile_text_forms.h. A read of a missing file,
// section or key gives the caller's default; a read whose text doesn't
// convert raises boost::bad_lexical_cast. Writes report nothing: a file that
// can't be written stays as it was.
//
// Our own back end answers, as the system's profile functions would: it reads
// the file once, keeps it in memory while a CProfileFile for the path exists,
// and replaces the file in one step when the last one goes away, so a save
// takes time linear in its size and a crash leaves the old file or the new
// one. On Windows a file that only the system reads right (see
// SystemReadsAsBytes) goes to the system's functions a value at a time.
class CProfileFile {
public:
    explicit CProfileFile(const char* path);
    ~CProfileFile();
    CProfileFile(const CProfileFile&) = delete;
    CProfileFile& operator=(const CProfileFile&) = delete;

    std::int32_t Read(const char* section, const char* key, std::int32_t defaultValue) const;
    std::uint32_t Read(const char* section, const char* key, std::uint32_t defaultValue) const;
    double Read(const char* section, const char* key, double defaultValue) const;
    CString Read(const char* section, const char* key, CString defaultValue) const;

    void Write(const char* section, const char* key, std::int32_t value) const;
    void Write(const char* section, const char* key, std::uint32_t value) const;
    void Write(const char* section, const char* key, double value) const;
    void Write(const char* section, const char* key, const char* value) const;

private:
    // The value's text, read whole, or the default text.
    std::string GetText(const char* section, const char* key, const std::string& defaultText) const;
    void PutText(const char* section, const char* key, const std::string& text) const;

    std::string _path;  // on Windows a bare file name in the Windows folder, where the system looks for it
#if defined(_WIN32)
    bool _system;  // the system's functions serve this file
#endif
};
