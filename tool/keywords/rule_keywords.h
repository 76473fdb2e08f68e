#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "keyword.h"
#include "plugin/condition_list.h"
#include "tool/imageinfo/image_size.h"

class TextConverter;

// The keywords a rule set gives, with its texts converted from the rule
// file's code page. The texts are converted once, here, so that Of needs no
// converter and may be called from several threads.
class RuleKeywords {
public:
    // rules: as the rule file holds them, in its code page.
    RuleKeywords(const ConditionList& rules, TextConverter& converter);

    // Every keyword the rules can give, whether enabled or not: a rule switched
    // off still wrote its keyword before. Texts that do not convert give none.
    const std::vector<Keyword>& Known() const { return _known; }

    // The keywords of the rules an image of this size passes; false when a
    // text does not convert, with the reason.
    bool Of(ImageSize size, std::vector<Keyword>& keywords, std::string& reason) const;

private:
    // The UTF-8 forms of a rule's category path and name.
    struct RuleTexts {
        std::optional<Keyword> keyword;  // none for a rule without a name
        std::string failure;             // why the texts do not convert; empty when they do
    };

    const ConditionList& _rules;
    std::map<std::pair<std::string, std::string>, RuleTexts> _texts;  // by category path and name
    std::vector<Keyword> _known;
};
