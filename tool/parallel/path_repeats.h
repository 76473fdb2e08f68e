#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The key by which the paths of a run name one file: made absolute (from the
// folder the run works in) and lexically normal, compared as the system
// compares names (PathAsCompared: on Windows letter case ignored). Links are
// not followed.
class PathKeys {
public:
    PathKeys();
    std::string Of(const std::filesystem::path& path) const;

private:
    std::filesystem::path _current;
};

// Which of a run's paths another of them may name too: those whose keys hash
// alike. A false match only costs an item its turn in order. A run finishes
// such items in order, so that each meets the file as the one before left it,
// as with one thread. An absent path (an item without a file) repeats none.
std::vector<bool> MayRepeat(const std::vector<std::optional<std::filesystem::path>>& paths);
