#include "temporary_file.h"

#include <string>

namespace {

// Between the file's name and the letters of its own: what tells a temporary
// file of ours from a user's file of a similar name.
const char kMarker[] = ".quenlow-";
constexpr std::size_t kOwnLetters = 6;

bool IsLetterOrDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::filesystem::path TemporaryTemplate(const std::filesystem::path& beside) {
    std::filesystem::path name = ".";
    name += beside.filename();
    name += kMarker;
    name += std::string(kOwnLetters, 'X');
    return beside.parent_path() / name;
}

bool IsTemporaryName(const std::filesystem::path& name) {
    const std::string text = name.u8string();
    const std::size_t marker = sizeof kMarker - 1;
    if (text.size() < 2 + marker + kOwnLetters || text[0] != '.') return false;
    const std::size_t own = text.size() - kOwnLetters;
    if (text.compare(own - marker, marker, kMarker) != 0) return false;
    for (std::size_t i = own; i < text.size(); ++i)
        if (!IsLetterOrDigit(text[i])) return false;
    return true;
}
