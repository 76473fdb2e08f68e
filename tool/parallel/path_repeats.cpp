#include "path_repeats.h"

#include <algorithm>
#include <functional>
#include <system_error>
#include <utility>

#include "tool/platform/platform.h"

PathKeys::PathKeys() {
    std::error_code ignored;
    _current = std::filesystem::current_path(ignored);
}

std::string PathKeys::Of(const std::filesystem::path& path) const {
    return PathAsCompared((_current / path).lexically_normal());
}

std::vector<bool> MayRepeat(const std::vector<std::optional<std::filesystem::path>>& paths) {
    const PathKeys keys;
    std::vector<std::pair<std::size_t, std::size_t>> hashes;  // hash, item
    for (std::size_t i = 0; i < paths.size(); ++i)
        if (paths[i]) hashes.emplace_back(std::hash<std::string>()(keys.Of(*paths[i])), i);
    std::sort(hashes.begin(), hashes.end());
    std::vector<bool> repeats(paths.size(), false);
    for (std::size_t i = 1; i < hashes.size(); ++i) {
        if (hashes[i].first != hashes[i - 1].first) continue;
        repeats[hashes[i - 1].second] = true;
        repeats[hashes[i].second] = true;
    }
    return repeats;
}
