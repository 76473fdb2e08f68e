#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ConditionList;

// The answer of one evaluation: own copies of the texts of every matching
// rule, in rule order, so it outlives the list it came from. The texts sit one
// after another in a single buffer, each with its NUL, so that an attribute
// costs no allocation of its own.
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
    std::vector<Entry> _entries;
    std::string _texts;
};

// Appends the texts of every enabled rule that the image passes.
void CollectAttributes(const ConditionList& list, std::int32_t width, std::int32_t height,
                       AttributeResult& result);
