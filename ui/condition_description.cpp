/*
 * Builds the one-line text that describes a rule, in code page 932 bytes. Type 0 reads as the
 * image ratio, an operator and one ratio; any other type puts the image ratio between two ratios,
 * each with its own operator.
 */
#include <charconv>
#include <cstdint>
#include <string>

#include "plugin/condition.h"
#include "ui/decimal_text.h"
#include "ui/operator_glyphs.h"

namespace {

// The literal is split before "F" because F is a hex digit and would be taken into the \x81
// escape.
const char kImageRatio[] = "\x89\xA1\x95\x9D\x81" "F\x8D\x82\x82\xB3";  // 横幅：高さ
const char kRatioColon[] = "\x81" "F";                                   // ：
const char kToleranceOpen[] =
    "\x81" "A[\x81\xA6\x94\xE4\x8Ar\x8C\xEB\x8D\xB7\x81" "F";  // 、[※比較誤差：

// An operator code outside the list of its type shows as no glyph at all.
const char* Glyph(std::int32_t code, int count) { return code >= 0 && code < count ? kOperatorGlyphs[code] : ""; }

void AppendRatio(std::string& text, std::int32_t width, std::int32_t height) {
    char digits[16];
    text.append(digits, std::to_chars(digits, digits + sizeof digits, width).ptr);
    text += kRatioColon;
    text.append(digits, std::to_chars(digits, digits + sizeof digits, height).ptr);
}

}  // namespace

CString Condition::GetDescription() const {
    std::string text;
    if (_type == 0) {
        text = std::string(kImageRatio) + " " + Glyph(_cmbA, kTypeAOperatorCount) + " ";
        AppendRatio(text, _aw, _ah);
    } else {
        AppendRatio(text, _bw1, _bh1);
        text = text + " " + Glyph(_cmbB1, kTypeBOperatorCount) + " " + kImageRatio + " " +
               Glyph(_cmbB2, kTypeBOperatorCount) + " ";
        AppendRatio(text, _bw2, _bh2);
    }
    // Only exactly zero hides the tolerance: 1e-9 still shows, as 0.000000.
    if (_hint != 0.0) text += kToleranceOpen + FixedText(_hint) + "]";
    return CString(text);
}
