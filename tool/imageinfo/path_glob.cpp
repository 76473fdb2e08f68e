/*
 * Compiles an exclusion pattern into parts once, then tests paths against them at two levels:
 * whole parts against names, and characters within a part against one name. The constructor splits
 * the pattern and refuses an unclosed set, and the matching code relies on that, since it uses the
 * position of a set's ] without checking it. Matching never changes the object. Text is handled as
 * UTF-8 characters, and a malformed byte counts as a character of its own, so every step moves
 * forward.
 */
#include "path_glob.h"

#include <algorithm>
#include <stdexcept>

namespace {

// The length of the UTF-8 character at text[at]: a byte that begins none
// stands for itself.
std::size_t CharacterLength(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : 1;
    // A character cut off by the end of the text counts as a single byte, which also keeps the
    // loop below inside the text.
    if (at + length > text.size()) return 1;
    for (std::size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return 1;
    return length;
}

// The code point of a character CharacterLength measured; a lone byte counts
// above every code point, so that no range takes it by chance.
char32_t CodePoint(std::string_view character) {
    const auto lead = static_cast<unsigned char>(character[0]);
    if (character.size() == 1) return lead < 0x80 ? lead : 0x110000 + lead;
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for two, three or four bytes. For
    // C3 A9, C3 gives 3, and 3 << 6 | 0x29 is 0xE9.
    char32_t point = lead & (0x3F >> (character.size() - 1));
    for (std::size_t k = 1; k < character.size(); ++k)
        point = (point << 6) | (static_cast<unsigned char>(character[k]) & 0x3F);
    return point;
}

// Where the set that opens at pattern[at] ends: the position of its ].
std::size_t SetEnd(std::string_view pattern, std::size_t at) {
    std::size_t i = at + 1;
    if (i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^')) ++i;
    // A ] in first place is a member, so the search starts after it: in []a] the set ends at the
    // second ]. Without a later ] the result is npos.
    if (i < pattern.size() && pattern[i] == ']') ++i;
    return pattern.find(']', i);
}

// Whether the character is in the set pattern[open..close].
bool InSet(std::string_view pattern, std::size_t open, std::size_t close, std::string_view character) {
    std::size_t i = open + 1;
    const bool negated = pattern[i] == '!' || pattern[i] == '^';
    if (negated) ++i;
    const char32_t point = CodePoint(character);
    bool found = false;
    while (i < close) {
        const std::size_t length = CharacterLength(pattern, i);
        const char32_t low = CodePoint(pattern.substr(i, length));
        i += length;
        char32_t high = low;
        // A - just before the closing ] has no upper end and is taken as a member itself, as in
        // [a-]. A reversed range such as [z-a] holds nothing.
        if (i + 1 < close && pattern[i] == '-') {
            const std::size_t highLength = CharacterLength(pattern, i + 1);
            high = CodePoint(pattern.substr(i + 1, highLength));
            i += 1 + highLength;
        }
        found = found || (low <= point && point <= high);
    }
    return found != negated;
}

// One part of a pattern against one name, * taking the fewest characters
// first and more when the rest does not match.
bool PartMatches(std::string_view pattern, std::string_view name) {
    std::size_t p = 0, n = 0;
    // Only the latest * is remembered: starP is the pattern position after it, starN the end of
    // the name it has taken so far. Going back to an earlier * could gain nothing the latest
    // cannot.
    std::size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = ++p;
            starN = n;
            continue;
        }
        if (p < pattern.size()) {
            const std::size_t length = CharacterLength(name, n);
            const std::string_view character = name.substr(n, length);
            std::size_t next = std::string_view::npos;
            if (pattern[p] == '?') {
                next = p + 1;
            } else if (pattern[p] == '[') {
                const std::size_t close = SetEnd(pattern, p);
                if (InSet(pattern, p, close, character)) next = close + 1;
            } else {
                const std::size_t patternLength = CharacterLength(pattern, p);
                if (pattern.substr(p, patternLength) == character) next = p + patternLength;
            }
            if (next != std::string_view::npos) {
                p = next;
                n += length;
                continue;
            }
        }
        // On a mismatch the latest * takes one more character and the rest is tried again. With
        // *ab against aab, b fails on the second a, so * takes the first a and ab then matches.
        if (starP == std::string_view::npos) return false;
        p = starP;
        starN += CharacterLength(name, starN);
        n = starN;
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool PartsMatch(const std::vector<std::string>& parts, std::size_t part, const std::vector<std::string_view>& names,
                std::size_t name) {
    if (part == parts.size()) return name == names.size();
    if (parts[part] == "**") {
        for (std::size_t skip = name; skip <= names.size(); ++skip)
            if (PartsMatch(parts, part + 1, names, skip)) return true;
        return false;
    }
    return name < names.size() && PartMatches(parts[part], names[name]) && PartsMatch(parts, part + 1, names, name + 1);
}

bool Separates(char c) {
#if defined(_WIN32)
    return c == '/' || c == '\\';
#else
    return c == '/';
#endif
}

}  // namespace

// The loop runs one step past the last character so that the final part is stored too. Empty
// parts, from leading, doubled or trailing separators, are dropped.
PathGlob::PathGlob(const std::string& pattern) {
    std::string part;
    for (std::size_t i = 0; i <= pattern.size(); ++i) {
        if (i < pattern.size() && pattern[i] == '[') {
            const std::size_t close = SetEnd(pattern, i);
            if (close == std::string::npos) throw std::invalid_argument("its [ has no ]");
            // A set is copied whole, so a separator inside it does not split the pattern.
            part += pattern.substr(i, close + 1 - i);
            i = close;
        } else if (i == pattern.size() || Separates(pattern[i])) {
            if (i < pattern.size()) _anchored = true;
            if (!part.empty()) _parts.push_back(part);
            part.clear();
        } else {
            part += pattern[i];
        }
    }
    if (_parts.empty()) throw std::invalid_argument("it names nothing");
    // At least one part exists here, so the pattern is not empty and back() and front() are valid.
    _foldersOnly = Separates(pattern.back());
    // A single part that only ends in / is matched against names, as in fd.
    if (_foldersOnly && _parts.size() == 1 && !Separates(pattern.front())) _anchored = false;
}

bool PathGlob::Matches(std::string_view below, bool folder) const {
    if (_foldersOnly && !folder) return false;
    std::vector<std::string_view> names;
    for (std::size_t start = 0; start <= below.size();) {
        const std::size_t end = std::min(below.find('/', start), below.size());
        if (end > start) names.push_back(below.substr(start, end - start));
        start = end + 1;
    }
    if (names.empty()) return false;
    // Without an anchor there is just one part, compared with the last name alone: build matches
    // src/build but not build/x.
    if (!_anchored) return PartsMatch(_parts, 0, names, names.size() - 1);
    return PartsMatch(_parts, 0, names, 0);
}
