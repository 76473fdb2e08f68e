#pragma once

#include <optional>
#include <string>
#include <vector>

// The word among known that a typist most likely meant by typed: the fewest
// letters added, dropped, changed or swapped with a neighbour, ASCII letter
// case aside, and few enough for the length of the word (one in three). Ties
// go to the earlier word; nothing when none is near.
std::optional<std::string> NearestWord(const std::string& typed, const std::vector<std::string>& known);
