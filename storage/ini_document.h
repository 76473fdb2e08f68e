#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "system_code_page.h"

// The lines of one profile file in memory, read and changed the way the
// system's profile functions do it:
// - lines end at CR, LF or CR LF; blanks around lines, names and values are
//   trimmed; lines of blanks only count for nothing;
// - "[name]" opens a section (text after the last "]" is ignored); every
//   other line is a key line, "name=value", or a name without a value (a line
//   starting with ";" or a "[" line without "]" included); lines before the
//   first section belong to a section named "";
// - names compare without regard to ASCII letter case, as texts in the code
//   page whose lead bytes are given, so a double-byte character's second
//   byte is never taken for a letter or a "]"; only the first section of a
//   name and the first key of a name in it count;
// - a read value loses one enclosing pair of double or single quotes.
// A write changes one line or adds one; every other line keeps its bytes,
// but lines of blanks go: the platform as run here (wine) drops them all
// whenever a write changes the file, so a new key follows its section's last
// line.
class IniDocument {
public:
    IniDocument(std::string_view bytes, const LeadBytes& leadBytes);

    // What the platform's read gives for this section and key, whole.
    std::string GetString(const char* section, const char* key, const char* defaultText) const;
    // Sets a value as the platform's write does; false when nothing changed.
    bool SetString(const char* section, const char* key, const char* value);
    // The file after the writes that changed it.
    std::string Bytes() const;

private:
    struct Line {  // a key line
        std::string bytes;  // as in the file, with its line break
        std::string name;
        std::string value;
        bool hasValue = false;
    };
    struct Section {
        std::string header;  // the "[name]" line as in the file; empty for the lines before the first
        std::vector<Line> lines;
        std::unordered_map<std::string, std::size_t> firstKey;  // folded name -> index in lines
    };

    void AddLine(std::string_view text, std::string_view bytes);
    Section& NewSection(std::string header, std::string_view name);
    std::string Fold(std::string_view name) const;
    std::size_t CharLength(std::string_view text, std::size_t at) const;

    LeadBytes _leadBytes;
    std::vector<Section> _sections;
    std::unordered_map<std::string, std::size_t> _firstSection;  // folded name -> index in _sections
};
