#include "rule_texts.h"

#include "tool/text/text_converter.h"

std::string RuleHeading(std::size_t index, const Condition& shownRule) {
    std::string heading = "rule " + std::to_string(index) + " \"" + shownRule._attName.str() + "\"";
    if (!shownRule._catName.IsEmpty()) heading += " [" + shownRule._catName.str() + "]";
    return heading;
}

std::string DescriptionUtf8(const Condition& rule, TextConverter& codePage932) {
    return codePage932.ToUtf8(rule.GetDescription().str());
}

bool OnlyBlanks(std::string_view text) {
    while (!text.empty()) {
        if ((text[0] >= '\t' && text[0] <= '\r') || text[0] == ' ')
            text.remove_prefix(1);
        else if (text.substr(0, 2) == "\xC2\xA0")
            text.remove_prefix(2);
        else if (text.substr(0, 3) == "\xE3\x80\x80")
            text.remove_prefix(3);
        else
            return false;
    }
    return true;
}
