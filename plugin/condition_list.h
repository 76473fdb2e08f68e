#pragma once

#include <cstddef>
#include <vector>

#include "condition.h"

// The ordered rule set: the configuration handle the host holds between calls.
class ConditionList {
public:
    ConditionList() = default;
    // Filled from a profile file; throws when the file does not load.
    explicit ConditionList(const char* profilePath);

    void Save(const char* profilePath) const;

    void Reserve(std::size_t count) { _rules.reserve(count); }
    void Append(const Condition& rule) { _rules.push_back(rule); }
    void Erase(std::size_t index) { _rules.erase(_rules.begin() + static_cast<std::ptrdiff_t>(index)); }
    void Replace(std::size_t index, const Condition& rule) { _rules[index] = rule; }
    void SetEnable(std::size_t index, bool enable) { _rules[index]._bEnable = enable; }

    std::size_t Size() const { return _rules.size(); }
    const Condition& operator[](std::size_t index) const { return _rules[index]; }
    std::vector<Condition>::const_iterator begin() const { return _rules.begin(); }
    std::vector<Condition>::const_iterator end() const { return _rules.end(); }

private:
    std::vector<Condition> _rules;
};
