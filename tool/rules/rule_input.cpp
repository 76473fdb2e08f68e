#include "rule_input.h"

#include <charconv>
#include <cmath>

#include "condition_grammar.h"
#include "rule_texts.h"
#include "tool/text/text_encoder.h"

namespace {

CString Stored(const char* what, const std::string& text, TextEncoder& encoder) {
    const std::size_t lineBreak = text.find_first_of("\r\n");
    if (lineBreak != std::string::npos)
        throw RuleInputError(std::string("the ") + what + " holds a line break (U+000" +
                             (text[lineBreak] == '\r' ? "D" : "A") + "), which ends a value in the rule file");
    try {
        return CString(encoder.FromUtf8(text));
    } catch (const TextEncodingError& e) {
        throw RuleInputError(std::string(what) + " '" + EscapeInvalidUtf8(text) + "': " + e.what());
    }
}

// Plain decimal or exponent form, as the editor's tolerance field takes it.
double Tolerance(const std::string& text) {
    const char* first = text.data();
    const char* const last = first + text.size();
    if (first != last && *first == '+') ++first;
    double value = 0;
    const auto result = std::from_chars(first, last, value);
    if (first == last || result.ptr != last || result.ec == std::errc::invalid_argument || !std::isfinite(value))
        throw RuleInputError("tolerance '" + text + "' is not a decimal number such as 0.01");
    if (result.ec == std::errc::result_out_of_range)
        throw RuleInputError("tolerance '" + text + "' is beyond the range of a double");
    return value;
}

}  // namespace

void ApplyRuleInput(const RuleInput& input, TextEncoder& encoder, Condition& rule) {
    Condition changed = rule;
    if (input.name) {
        if (OnlyBlanks(*input.name)) throw RuleInputError("the attribute name is empty or only blanks");
        if (input.name->find('\\') != std::string::npos)
            throw RuleInputError("attribute name '" + *input.name + "': it cannot contain \\ (a category path can)");
        changed._attName = Stored("attribute name", *input.name, encoder);
    }
    if (input.category) changed._catName = Stored("category", *input.category, encoder);
    if (input.condition) ParseCondition(*input.condition, changed);
    if (input.tolerance) changed._hint = Tolerance(*input.tolerance);
    rule = changed;
}
