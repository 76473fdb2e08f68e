#include "condition_grammar.h"

#include <cstdint>
#include <limits>

#include "tool/text/display_width.h"

namespace {

struct Operator {
    std::string_view text;
    std::int32_t code;
};

// Two-character operators before their first characters.
const Operator kOperators[] = {
    {"<=", kLessEqual}, {">=", kGreaterEqual}, {"<", kLess},         {">", kGreater},     {"=", kEqual},
    {"≦", kLessEqual},  {"≧", kGreaterEqual},  {"＜", kLess},        {"＞", kGreater},    {"＝", kEqual},
};
const std::string_view kColons[] = {":", "："};
const std::string_view kImageRatios[] = {"r", "横幅：高さ"};
const std::string_view kBlanks[] = {" ", "\t", "　"};

const char kComparisons[] = "< <= = >= > (or ＜ ≦ ＝ ≧ ＞)";

std::string Message(std::string_view text, const std::string& problem, std::size_t offset) {
    std::size_t column = 1;
    for (std::size_t i = 0; i < offset; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++column;
    const std::string before(text.substr(0, offset));
    return "condition '" + std::string(text) + "', column " + std::to_string(column) + ": " + problem + "\n  " +
           std::string(text) + "\n  " + std::string(DisplayWidth(before), ' ') + "^";
}

struct Ratio {
    std::int32_t width;
    std::int32_t height;
};

class Reader {
public:
    explicit Reader(std::string_view text) : _text(text) {}

    [[noreturn]] void Fail(const std::string& problem) const { throw ConditionSyntaxError(_text, problem, _at); }
    [[noreturn]] void FailAt(std::size_t at, const std::string& problem) const {
        throw ConditionSyntaxError(_text, problem, at);
    }

    void SkipBlanks() {
        while (TakeAny(kBlanks)) {
        }
    }
    bool AtEnd() const { return _at == _text.size(); }
    bool AtDigit() const { return !AtEnd() && _text[_at] >= '0' && _text[_at] <= '9'; }

    template <std::size_t n>
    bool TakeAny(const std::string_view (&choices)[n]) {
        for (std::string_view choice : choices)
            if (_text.compare(_at, choice.size(), choice) == 0) {
                _at += choice.size();
                return true;
            }
        return false;
    }

    // The operator here, or -1.
    std::int32_t TakeOperator() {
        for (const Operator& op : kOperators)
            if (_text.compare(_at, op.text.size(), op.text) == 0) {
                _at += op.text.size();
                return op.code;
            }
        return -1;
    }

    bool TakeImageRatio() { return TakeAny(kImageRatios); }

    Ratio TakeRatio() {
        if (!AtDigit()) Fail("expected a ratio such as 16:9");
        Ratio ratio;
        ratio.width = TakeTerm();
        if (!AtEnd() && (_text[_at] == '.' || _text[_at] == ','))
            Fail("the terms of a ratio are whole numbers (3:2, not 1.5:1)");
        if (!TakeAny(kColons)) Fail("expected ':' between the width and the height");
        if (!AtDigit()) Fail("expected the height after ':'");
        ratio.height = TakeTerm();
        if (!AtEnd() && (_text[_at] == '.' || _text[_at] == ','))
            Fail("the terms of a ratio are whole numbers (3:2, not 1.5:1)");
        return ratio;
    }

private:
    std::int32_t TakeTerm() {
        const std::size_t start = _at;
        std::int64_t value = 0;
        for (; AtDigit(); ++_at) {
            value = value * 10 + (_text[_at] - '0');
            if (value > std::numeric_limits<std::int32_t>::max())
                FailAt(start, "a width or height is at most 2147483647");
        }
        if (value == 0) FailAt(start, "a width or height must be greater than 0");
        return static_cast<std::int32_t>(value);
    }

    std::string_view _text;
    std::size_t _at = 0;
};

// One bound of a range: < or <=.
std::int32_t RangeOperator(Reader& reader, const char* where) {
    reader.SkipBlanks();
    Reader before = reader;
    const std::int32_t code = reader.TakeOperator();
    if (code == kLess || code == kLessEqual) return code;
    if (code >= 0) before.Fail("a range takes < or <= on each side, the smaller ratio first");
    reader.Fail(std::string("expected < or <= ") + where);
}

}  // namespace

ConditionSyntaxError::ConditionSyntaxError(std::string_view text, const std::string& problem, std::size_t offset)
    : std::runtime_error(Message(text, problem, offset)), _problem(problem), _offset(offset) {}

void ParseCondition(std::string_view text, Condition& rule) {
    Reader reader(text);
    reader.SkipBlanks();
    if (reader.AtEnd()) reader.Fail("the condition is empty");
    if (reader.AtDigit()) {
        const Ratio lower = reader.TakeRatio();
        const std::int32_t lowerCode = RangeOperator(reader, "after the lower ratio");
        reader.SkipBlanks();
        if (!reader.TakeImageRatio()) reader.Fail("expected r, the image's ratio, between the two comparisons");
        reader.SkipBlanks();
        if (reader.AtEnd()) reader.Fail("a range needs a comparison and a ratio after r; one bound is written '> 1:1'");
        const std::int32_t upperCode = RangeOperator(reader, "after r");
        reader.SkipBlanks();
        const Ratio upper = reader.TakeRatio();
        reader.SkipBlanks();
        if (!reader.AtEnd()) reader.Fail("unexpected text after the condition");
        rule._type = 1;
        rule._bw1 = lower.width;
        rule._bh1 = lower.height;
        rule._cmbB1 = lowerCode;
        rule._cmbB2 = upperCode;
        rule._bw2 = upper.width;
        rule._bh2 = upper.height;
        return;
    }
    if (reader.TakeImageRatio()) reader.SkipBlanks();
    const std::int32_t code = reader.TakeOperator();
    if (code < 0) reader.Fail(std::string("expected a comparison: ") + kComparisons + ", or a range such as 2:3 <= r <= 3:4");
    reader.SkipBlanks();
    const Ratio target = reader.TakeRatio();
    reader.SkipBlanks();
    if (!reader.AtEnd()) reader.Fail("unexpected text after the condition");
    rule._type = 0;
    rule._cmbA = code;
    rule._aw = target.width;
    rule._ah = target.height;
}
