#include "keyword.h"

#include <algorithm>
#include <vector>

namespace {

std::string Joined(const std::vector<std::string>& parts, char separator) {
    std::string out;
    for (const std::string& part : parts) {
        if (!out.empty()) out += separator;
        out += part;
    }
    return out;
}

}  // namespace

std::optional<Keyword> AttributeKeyword(const std::string& categoryPath, const std::string& name) {
    if (name.empty()) return std::nullopt;
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (start <= categoryPath.size()) {
        const std::string::size_type end = std::min(categoryPath.find('\\', start), categoryPath.size());
        if (end > start) parts.push_back(categoryPath.substr(start, end - start));
        start = end + 1;
    }
    parts.push_back(name);
    return Keyword{Joined(parts, '|'), Joined(parts, '/'), name};
}
