#include "attribute_result.h"

#include "condition_list.h"

void CollectAttributes(const ConditionList& list, std::int32_t width, std::int32_t height,
                       AttributeResult& result) {
    for (const Condition& rule : list) {
        if (!rule._bEnable || !rule.Matches(width, height)) continue;
        result.attNames.emplace_back(rule._attName.c_str(), rule._attName.GetLength());
        result.catPaths.emplace_back(rule._catName.c_str(), rule._catName.GetLength());
    }
}
