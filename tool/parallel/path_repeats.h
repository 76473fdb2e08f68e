#pragma once

#include <filesystem>
#include <optional>
#include <vector>

// Which of a run's paths another of them may name too: those that, made
// absolute and lexically normal, with ASCII letters in lower case for file
// systems that ignore case, hash alike. A false match only costs an item its
// turn in order. A run finishes such items in order, so that each meets the
// file as the one before left it, as with one thread. An absent path (an
// item without a file) repeats none.
std::vector<bool> MayRepeat(const std::vector<std::optional<std::filesystem::path>>& paths);
