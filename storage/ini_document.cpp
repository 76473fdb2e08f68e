/*
 * Holds a profile file as sections of lines that keep their original bytes, so an edit rewrites
 * one line and Bytes() puts out the others as they were read. The constructor cuts the input into
 * lines, and AddLine opens a section or adds an entry to the latest one. Lookups go through maps
 * from folded names to indexes, in which the first of several equal names wins. GetString and
 * SetString share these maps, so each new section or line must be entered in them as it is stored.
 */
#include "ini_document.h"

#include <utility>

#include "profile_blank.h"

namespace {

// The result is a view into the caller's text and lives no longer than it; text of blanks alone
// gives an empty view.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsProfileBlank(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && IsProfileBlank(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// Values and names end at a NUL, as the platform's texts do.
std::string_view UpToNul(std::string_view text) { return text.substr(0, text.find('\0')); }

std::string WithoutEnclosingQuotes(std::string_view text) {
    // One matching pair is removed at most: "a" in double quotes loses them, while a lone quote or
    // a mixed pair stays.
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front()) {
        text = text.substr(1, text.size() - 2);
    }
    return std::string(text);
}

// The line break that ends a line: CR LF, CR or LF; none at the file's end.
std::size_t LineBreakLength(std::string_view bytes, std::size_t at) {
    if (at >= bytes.size()) return 0;
    // compare() stops at the end of the text, so a CR as the last byte counts as a break of length
    // 1.
    return bytes.compare(at, 2, "\r\n") == 0 ? 2 : 1;
}

std::string_view LineBreak(std::string_view bytes) {
    std::size_t at = bytes.size();
    while (at > 0 && (bytes[at - 1] == '\r' || bytes[at - 1] == '\n')) --at;
    return bytes.substr(at);
}

}  // namespace

IniDocument::IniDocument(std::string_view bytes, const LeadBytes& leadBytes) : _leadBytes(leadBytes) {
    // Lines ahead of the first header go into this unnamed section. It also means that AddLine
    // finds a last section from the start.
    NewSection(std::string(), std::string_view());
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", at);
        if (end == std::string_view::npos) end = bytes.size();
        const std::size_t next = end + LineBreakLength(bytes, end);
        // The first view is the line without its break, for parsing; the second includes the
        // break, for writing back.
        AddLine(bytes.substr(at, end - at), bytes.substr(at, next - at));
        at = next;
    }
}

// The length of the character at `at`: 2 for a double-byte character, else 1.
std::size_t IniDocument::CharLength(std::string_view text, std::size_t at) const {
    // A lead byte at the very end counts as 1, so a caller's step can't go past the text.
    return _leadBytes[static_cast<unsigned char>(text[at])] && at + 1 < text.size() ? 2 : 1;
}

// The key under which a name is looked up: ASCII letters in lower case.
std::string IniDocument::Fold(std::string_view name) const {
    name = UpToNul(name);
    std::string folded(name);
    // Stepping by whole characters leaves the second byte of a double-byte character alone, even
    // where it has the value of a capital letter.
    for (std::size_t at = 0; at < folded.size(); at += CharLength(folded, at)) {
        if (folded[at] >= 'A' && folded[at] <= 'Z') folded[at] = static_cast<char>(folded[at] - 'A' + 'a');
    }
    return folded;
}

IniDocument::Section& IniDocument::NewSection(std::string header, std::string_view name) {
    // The size before push_back is the new section's index. emplace keeps an existing entry, so
    // after [A] a later [a] is stored and written but not found by lookups.
    _firstSection.emplace(Fold(name), _sections.size());
    _sections.push_back(Section{std::move(header), {}, {}});
    return _sections.back();
}

void IniDocument::AddLine(std::string_view text, std::string_view bytes) {
    const std::string_view line = Trim(text);
    // Blank lines leave no entry, so Bytes() doesn't bring them back.
    if (line.empty()) return;
    if (line.front() == '[') {
        // The "]" that closes the name is the line's last one.
        std::size_t close = std::string_view::npos;
        // The walk goes by characters, as the second byte of one may equal "]". For [a]b] the last
        // bracket closes, and the name is a]b.
        for (std::size_t at = 1; at < line.size(); at += CharLength(line, at)) {
            if (line[at] == ']') close = at;
        }
        if (close != std::string_view::npos) {
            NewSection(std::string(bytes), Trim(line.substr(1, close - 1)));
            return;
        }
    }
    // A line that opens with "[" but has no closing bracket also lands here, as an ordinary line.
    Section& section = _sections.back();
    Line entry;
    entry.bytes = bytes;
    // The first "=" splits the line, so a=b=c has the name a and the value b=c.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
        entry.name = line;
    } else {
        entry.name = Trim(line.substr(0, equals));
        entry.value = Trim(line.substr(equals + 1));
        entry.hasValue = true;
    }
    section.firstKey.emplace(Fold(entry.name), section.lines.size());
    section.lines.push_back(std::move(entry));
}

std::string IniDocument::GetString(const char* section, const char* key, const char* defaultText) const {
    const auto foundSection = _firstSection.find(Fold(Trim(section)));
    if (foundSection != _firstSection.end()) {
        const Section& lines = _sections[foundSection->second];
        const auto foundKey = lines.firstKey.find(Fold(Trim(key)));
        if (foundKey != lines.firstKey.end()) {
            const Line& line = lines.lines[foundKey->second];
            // A key without "=" gives the default, even if the same key follows later with a
            // value. The cut at a NUL comes before the quotes are judged.
            if (line.hasValue) return WithoutEnclosingQuotes(UpToNul(line.value));
        }
    }
    // The platform drops trailing spaces of a default, but never its first character.
    std::string_view fallback(defaultText);
    while (fallback.size() > 1 && fallback.back() == ' ') fallback.remove_suffix(1);
    return WithoutEnclosingQuotes(fallback);
}

// Returns whether the document changed. Blanks around all three texts are dropped before use.
bool IniDocument::SetString(const char* section, const char* key, const char* value) {
    const std::string_view sectionName = Trim(section);
    const std::string_view keyName = Trim(key);
    const std::string_view text = Trim(value);

    const auto foundSection = _firstSection.find(Fold(sectionName));
    Section& lines = foundSection != _firstSection.end()
                         ? _sections[foundSection->second]
                         : NewSection("[" + std::string(sectionName) + "]\r\n", sectionName);

    const auto foundKey = lines.firstKey.find(Fold(keyName));
    if (foundKey != lines.firstKey.end()) {
        Line& line = lines.lines[foundKey->second];
        // The stored value still has its quotes, so setting a bare text over the same text in
        // quotes counts as a change.
        if (line.hasValue && line.value == text) return false;
        // The name's spelling and the line's own break survive, but blanks around them don't: "
        // Key = 1" ending in LF, set to 2, becomes "Key=2" with the LF.
        line.bytes = line.name + "=" + std::string(text) + std::string(LineBreak(line.bytes));
        line.value = text;
        line.hasValue = true;
        return true;
    }

    Line entry;
    entry.name = keyName;
    entry.value = text;
    entry.bytes = entry.name + "=" + entry.value + "\r\n";
    entry.hasValue = true;
    // The index is taken before push_back, so it points at the new line at the section's end.
    lines.firstKey.emplace(Fold(keyName), lines.lines.size());
    lines.lines.push_back(std::move(entry));
    return true;
}

std::string IniDocument::Bytes() const {
    std::size_t size = 0;
    for (const Section& section : _sections) {
        // The 2 extra bytes a piece leave room for a break that may have to be added.
        size += section.header.size() + 2;
        for (const Line& line : section.lines) size += line.bytes.size() + 2;
    }
    std::string bytes;
    bytes.reserve(size);
    // Only the file's last line may lack a line break; one that gets
    // followed by new lines is given one.
    bool open = false;
    const auto append = [&](const std::string& piece) {
        if (piece.empty()) return;
        if (open) bytes += "\r\n";
        bytes += piece;
        open = piece.back() != '\r' && piece.back() != '\n';
    };
    for (const Section& section : _sections) {
        append(section.header);
        for (const Line& line : section.lines) append(line.bytes);
    }
    return bytes;
}
