/*
 * Turns typed values into profile text and back, around GetText and PutText, which fetch and store
 * it. A numeric default is formatted first and parsed again with whatever comes back, so found
 * values and defaults take the same path.
 */
#include "profile_file.h"

#include "profile_text_forms.h"

std::int32_t CProfileFile::Read(const char* section, const char* key, std::int32_t defaultValue) const {
    return ParseProfileValue<std::int32_t>(GetText(section, key, FormatProfileValue(defaultValue)));
}

std::uint32_t CProfileFile::Read(const char* section, const char* key, std::uint32_t defaultValue) const {
    return ParseProfileValue<std::uint32_t>(GetText(section, key, FormatProfileValue(defaultValue)));
}

double CProfileFile::Read(const char* section, const char* key, double defaultValue) const {
    return ParseProfileValue<double>(GetText(section, key, FormatProfileValue(defaultValue)));
}

CString CProfileFile::Read(const char* section, const char* key, CString defaultValue) const {
    return CString(GetText(section, key, defaultValue.str()));
}

void CProfileFile::Write(const char* section, const char* key, std::int32_t value) const {
    PutText(section, key, FormatProfileValue(value));
}

void CProfileFile::Write(const char* section, const char* key, std::uint32_t value) const {
    PutText(section, key, FormatProfileValue(value));
}

void CProfileFile::Write(const char* section, const char* key, double value) const {
    PutText(section, key, FormatProfileValue(value));
}

// A read drops one enclosing pair of quotes, so text that starts with a quote gets another pair:
// 'a' is stored as "'a'" and comes back as 'a'.
void CProfileFile::Write(const char* section, const char* key, const char* value) const {
    PutText(section, key, QuoteProfileText(value));
}
