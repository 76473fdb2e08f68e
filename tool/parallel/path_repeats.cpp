#include "path_repeats.h"

#include <algorithm>
#include <functional>
#include <string>
#include <system_error>
#include <utility>

std::vector<bool> MayRepeat(const std::vector<std::optional<std::filesystem::path>>& paths) {
    std::error_code ignored;
    const std::filesystem::path current = std::filesystem::current_path(ignored);
    std::vector<std::pair<std::size_t, std::size_t>> hashes;  // hash, item
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (!paths[i]) continue;
        std::string key = (current / *paths[i]).lexically_normal().string();
        std::transform(key.begin(), key.end(), key.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
        hashes.emplace_back(std::hash<std::string>()(key), i);
    }
    std::sort(hashes.begin(), hashes.end());
    std::vector<bool> repeats(paths.size(), false);
    for (std::size_t i = 1; i < hashes.size(); ++i) {
        if (hashes[i].first != hashes[i - 1].first) continue;
        repeats[hashes[i - 1].second] = true;
        repeats[hashes[i].second] = true;
    }
    return repeats;
}
