#pragma once

#include <string>
#include <string_view>

#include "plugin/condition.h"

class TextConverter;

// How the commands name a rule: its position and its attribute name in quotes
// (an empty name stays visible), with its category path in brackets.
std::string RuleHeading(std::size_t index, const Condition& shownRule);

// The rule's description, which is always code page 932, as UTF-8.
std::string DescriptionUtf8(const Condition& rule, TextConverter& codePage932);

// Whether a UTF-8 text holds nothing but blanks (white space, the no-break and
// the ideographic space), so that a name of it shows as none.
bool OnlyBlanks(std::string_view text);
