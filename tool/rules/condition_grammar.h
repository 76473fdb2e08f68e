#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "plugin/condition.h"

// A condition as users write it:
//   [r] OP W:H            the image ratio compared with one ratio (type A);
//                         OP is < <= = >= > or the dialogs' glyphs ＜ ≦ ＝ ≧ ＞
//   W:H OP r OP W:H       a range (type B); OP is < or <= (＜ ≦) on each side
// W and H are whole numbers from 1 to 2147483647; ":" may be written "：" and
// r "横幅：高さ", as the dialogs show them; blanks between the parts are free.

// A condition that does not read; what() says what is wrong and where, with
// the text and a mark under the faulty place.
class ConditionSyntaxError : public std::runtime_error {
public:
    ConditionSyntaxError(std::string_view text, const std::string& problem, std::size_t offset);

    const std::string& Problem() const { return _problem; }
    // Byte offset of the faulty place in the text.
    std::size_t Offset() const { return _offset; }

private:
    std::string _problem;
    std::size_t _offset;
};

// Stores a condition in a rule as the condition editor does: the type, and
// the terms and operator codes of that type. The other type's fields stay as
// they are. Throws ConditionSyntaxError, leaving the rule unchanged.
void ParseCondition(std::string_view text, Condition& rule);
