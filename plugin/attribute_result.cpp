#include "attribute_result.h"

#include <algorithm>

#include "condition_list.h"

namespace {

// Room for `needed` elements, doubling at least so that many appends stay linear.
template <class Buffer>
void MakeRoom(Buffer& buffer, std::size_t needed) {
    if (needed > buffer.capacity()) buffer.reserve(std::max(needed, 2 * buffer.capacity()));
}

}  // namespace

void AttributeResult::Append(const ConditionList& list, const std::size_t* positions, std::size_t count) {
    std::size_t bytes = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const Condition& rule = list[positions[k]];
        bytes += rule._attName.GetLength() + rule._catName.GetLength() + 2;
    }
    MakeRoom(_entries, _entries.size() + count);
    MakeRoom(_texts, _texts.size() + bytes);
    for (std::size_t k = 0; k < count; ++k) {
        const Condition& rule = list[positions[k]];
        const std::size_t attName = _texts.size();
        _texts.insert(_texts.end(), rule._attName.c_str(), rule._attName.c_str() + rule._attName.GetLength() + 1);
        _entries.push_back({attName, _texts.size()});
        _texts.insert(_texts.end(), rule._catName.c_str(), rule._catName.c_str() + rule._catName.GetLength() + 1);
    }
}

// Hands the positions of every enabled rule that the image passes to `take`,
// in batches, so that a result grows once per batch. The image ratio is worked
// out once and compared with each rule's bounds. It is NaN only for a 0 x 0
// image, which no bounds hold but which a type B rule without bounds still
// passes: that image takes every rule's own test.
template <class Take>
static void FindMatches(const ConditionList& list, std::int32_t width, std::int32_t height, Take take) {
    const double ratio = static_cast<double>(width) / static_cast<double>(height);
    const std::size_t size = list.Size();
    if (ratio != ratio) {
        for (std::size_t i = 0; i < size; ++i)
            if (list[i]._bEnable && list[i].Matches(width, height)) take(&i, 1);
        return;
    }
    constexpr std::size_t kBatch = 64;
    std::size_t found[kBatch];
    std::size_t i = list.NextMatch(ratio, 0);
    while (i < size) {
        std::size_t count = 0;
        for (; i < size && count < kBatch; i = list.NextMatch(ratio, i + 1)) found[count++] = i;
        take(found, count);
    }
}

void CollectAttributes(const ConditionList& list, std::int32_t width, std::int32_t height,
                       AttributeResult& result) {
    FindMatches(list, width, height,
                [&](const std::size_t* positions, std::size_t count) { result.Append(list, positions, count); });
}

std::unique_ptr<AttributeResult> Evaluate(const ConditionList& list, std::int32_t width, std::int32_t height) {
    std::unique_ptr<AttributeResult> result;
    FindMatches(list, width, height, [&](const std::size_t* positions, std::size_t count) {
        if (!result) result = std::make_unique<AttributeResult>();
        result->Append(list, positions, count);
    });
    return result;
}
