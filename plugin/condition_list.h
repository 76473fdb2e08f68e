#pragma once

#include <cstddef>
#include <vector>

#include "condition.h"
#include "ratio_bounds.h"

// The ordered rule set: the configuration handle the host holds between calls.
// Beside every rule it keeps the rule's ratio bounds; the rules change only
// through the members below, each of which brings the bounds up to date, so
// evaluation never meets stale bounds and never has to write to the list.
class ConditionList {
public:
    ConditionList() = default;
    // Filled from a profile file; throws when the file does not load.
    explicit ConditionList(const char* profilePath);

    void Save(const char* profilePath) const;

    void Reserve(std::size_t count) {
        _rules.reserve(count);
        _bounds.reserve(count);
    }
    // The bounds go in first: if the rule then fails to go in, they come out
    // again and both arrays keep their length.
    void Append(const Condition& rule) {
        _bounds.push_back(RatioBounds::Of(rule));
        try {
            _rules.push_back(rule);
        } catch (...) {
            _bounds.pop_back();
            throw;
        }
    }
    void Erase(std::size_t index) {
        const auto offset = static_cast<std::ptrdiff_t>(index);
        _rules.erase(_rules.begin() + offset);
        _bounds.erase(_bounds.begin() + offset);
    }
    void Replace(std::size_t index, const Condition& rule) {
        _rules[index] = rule;
        _bounds[index] = RatioBounds::Of(rule);
    }
    void SetEnable(std::size_t index, bool enable) {
        _rules[index]._bEnable = enable;
        _bounds[index] = RatioBounds::Of(_rules[index]);
    }

    std::size_t Size() const { return _rules.size(); }
    const Condition& operator[](std::size_t index) const { return _rules[index]; }
    std::vector<Condition>::const_iterator begin() const { return _rules.begin(); }
    std::vector<Condition>::const_iterator end() const { return _rules.end(); }

    // The index of the first enabled rule at or after `from` whose bounds hold
    // the image ratio, or Size(). A NaN ratio finds none.
    std::size_t NextMatch(double ratio, std::size_t from) const {
        const std::size_t size = _bounds.size();
        const RatioBounds* bounds = _bounds.data();
        while (from < size && !bounds[from].Contains(ratio)) ++from;
        return from;
    }

private:
    std::vector<Condition> _rules;
    std::vector<RatioBounds> _bounds;  // _bounds[i] belongs to _rules[i]
};
