#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include <boost/container/small_vector.hpp>

class ConditionList;

// The answer of one evaluation: own copies of the texts of every matching
// rule, in rule order, so it outlives the list it came from. The texts sit one
// after another in a single buffer, each with its NUL, so that an attribute
// costs no allocation of its own; a few attributes fit inside the result
// itself, which then is the only allocation of an evaluation.
class AttributeResult {
public:
    // Copies the texts of the rules at these positions of the list, in order.
    void Append(const ConditionList& list, const std::size_t* positions, std::size_t count);

    std::size_t Size() const { return _entries.size(); }
    bool Empty() const { return _entries.empty(); }
    // Never null: an empty text is an empty string.
    const char* AttName(std::size_t index) const { return _texts.data() + _entries[index].attName; }
    const char* CatPath(std::size_t index) const { return _texts.data() + _entries[index].catPath; }

private:
    struct Entry {
        std::size_t attName;  // offsets into _texts
        std::size_t catPath;
    };
    boost::container::small_vector<Entry, 4> _entries;
    boost::container::small_vector<char, 128> _texts;
};

// Appends the texts of every enabled rule that the image passes.
void CollectAttributes(const ConditionList& list, std::int32_t width, std::int32_t height,
                       AttributeResult& result);

// The same as a result of its own, or null when no rule matches: nothing is
// allocated for an image that matches nothing.
std::unique_ptr<AttributeResult> Evaluate(const ConditionList& list, std::int32_t width, std::int32_t height);
