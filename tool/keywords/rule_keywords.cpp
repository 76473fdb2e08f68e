#include "rule_keywords.h"

#include "plugin/attribute_result.h"
#include "tool/text/text_converter.h"

RuleKeywords::RuleKeywords(const ConditionList& rules, TextConverter& converter) : _rules(rules) {
    for (const Condition& rule : rules) {
        const std::pair<std::string, std::string> key(rule._catName.str(), rule._attName.str());
        const auto category = converter.ToUtf8Exactly(key.first);
        const auto name = converter.ToUtf8Exactly(key.second);
        RuleTexts texts;
        if (category && name) {
            texts.keyword = AttributeKeyword(*category, *name);
            if (texts.keyword) _known.push_back(*texts.keyword);
        } else {
            texts.failure = "the attribute \"" + converter.ToUtf8(key.second) + "\" [" + converter.ToUtf8(key.first) +
                            "] does not convert from the rule file's code page";
        }
        _texts.emplace(key, texts);
    }
}

bool RuleKeywords::Of(ImageSize size, std::vector<Keyword>& keywords, std::string& reason) const {
    AttributeResult attributes;
    CollectAttributes(_rules, size.width, size.height, attributes);
    for (std::size_t i = 0; i < attributes.Size(); ++i) {
        const RuleTexts& texts = _texts.at({attributes.CatPath(i), attributes.AttName(i)});
        if (!texts.failure.empty()) {
            reason = texts.failure;
            return false;
        }
        if (texts.keyword) keywords.push_back(*texts.keyword);
    }
    return true;
}
