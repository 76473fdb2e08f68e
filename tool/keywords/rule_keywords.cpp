#include "rule_keywords.h"

#include "plugin/attribute_result.h"
#include "tool/text/text_converter.h"

RuleKeywords::RuleKeywords(const ConditionList& rules, TextConverter& converter)
    : _rules(rules), _converter(converter) {
    for (const Condition& rule : rules) {
        const auto category = converter.ToUtf8Exactly(rule._catName.str());
        const auto name = converter.ToUtf8Exactly(rule._attName.str());
        if (!category || !name) continue;
        if (const auto keyword = AttributeKeyword(*category, *name)) _known.push_back(*keyword);
    }
}

bool RuleKeywords::Of(ImageSize size, std::vector<Keyword>& keywords, std::string& reason) const {
    AttributeResult attributes;
    CollectAttributes(_rules, size.width, size.height, attributes);
    for (std::size_t i = 0; i < attributes.Size(); ++i) {
        const auto category = _converter.ToUtf8Exactly(attributes.CatPath(i));
        const auto name = _converter.ToUtf8Exactly(attributes.AttName(i));
        if (!category || !name) {
            reason = "the attribute \"" + _converter.ToUtf8(attributes.AttName(i)) + "\" [" +
                     _converter.ToUtf8(attributes.CatPath(i)) + "] does not convert from the rule file's code page";
            return false;
        }
        if (const auto keyword = AttributeKeyword(*category, *name)) keywords.push_back(*keyword);
    }
    return true;
}
