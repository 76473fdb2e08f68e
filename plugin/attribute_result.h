#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ConditionList;

// The answer of one evaluation: own copies of the texts of every matching
// rule, in rule order, so it outlives the list it came from.
struct AttributeResult {
    std::vector<std::string> attNames;
    std::vector<std::string> catPaths;
};

// Appends the texts of every enabled rule that the image passes.
void CollectAttributes(const ConditionList& list, std::int32_t width, std::int32_t height,
                       AttributeResult& result);
