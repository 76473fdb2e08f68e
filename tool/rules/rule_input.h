#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "plugin/condition.h"

class TextEncoder;

// A rule's fields as typed on the command line, UTF-8; what is not given
// stays as it is.
struct RuleInput {
    std::optional<std::string> name;
    std::optional<std::string> condition;  // in the notation of condition_grammar.h
    std::optional<std::string> category;
    std::optional<std::string> tolerance;
};

// Typed input that cannot go into a rule; what() says which and why.
class RuleInputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Stores the input in the rule, the texts in the encoder's code page. Refuses
// what the condition editor refuses (an empty attribute name, one with a
// "\"), a name of blanks only, a text with a line break (which would end its
// value in the file) or a character the code page cannot hold, a condition
// that does not read (ConditionSyntaxError) and a tolerance that is not a
// finite decimal number.
// Throws before anything is stored, so the rule is changed whole or not at all.
void ApplyRuleInput(const RuleInput& input, TextEncoder& encoder, Condition& rule);
