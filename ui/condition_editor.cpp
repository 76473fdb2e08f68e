#include "condition_editor.h"

#include <charconv>
#include <string>

#include "ui/decimal_text.h"
#include "ui/edit_condition_ids.h"
#include "ui/operator_glyphs.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

const char kNameMissing[] =  // 属性名称を入力して下さい。
    "\x91\xAE\x90\xAB\x96\xBC\x8F\xCC\x82\xF0\x93\xFC\x97\xCD\x82\xB5\x82\xC4\x89\xBA\x82\xB3\x82\xA2\x81" "B";
const char kNameHasBackslash[] =  // 属性名称に \ を含める事はできません。
    "\x91\xAE\x90\xAB\x96\xBC\x8F\xCC\x82\xC9 \x5C \x82\xF0\x8A\xDC\x82\xDF\x82\xE9\x8E\x96\x82\xCD\x82\xC5\x82"
    "\xAB\x82\xDC\x82\xB9\x82\xF1\x81" "B";
const char kTermsNotPositive[] =  // 横幅と高さには0より大きい値を指定して下さい。
    "\x89\xA1\x95\x9D\x82\xC6\x8D\x82\x82\xB3\x82\xC9\x82\xCD" "0\x82\xE6\x82\xE8\x91\xE5\x82\xAB\x82\xA2\x92l\x82"
    "\xF0\x8Ew\x92\xE8\x82\xB5\x82\xC4\x89\xBA\x82\xB3\x82\xA2\x81" "B";

// The tolerance field holds at most this many characters.
constexpr std::size_t kToleranceTextLimit = 255;

const struct {
    int id;
    std::int32_t Condition::*field;
} kNumberFields[] = {
    {IDC_CONDITION_AW, &Condition::_aw},   {IDC_CONDITION_AH, &Condition::_ah},
    {IDC_CONDITION_BW1, &Condition::_bw1}, {IDC_CONDITION_BH1, &Condition::_bh1},
    {IDC_CONDITION_BW2, &Condition::_bw2}, {IDC_CONDITION_BH2, &Condition::_bh2},
};

const int kTypeAControls[] = {IDC_CONDITION_LABEL_A, IDC_CONDITION_OP_A, IDC_CONDITION_AW, IDC_CONDITION_COLON_A,
                              IDC_CONDITION_AH};
const int kTypeBControls[] = {IDC_CONDITION_BW1,     IDC_CONDITION_COLON_B1, IDC_CONDITION_BH1,
                              IDC_CONDITION_OP_B1,   IDC_CONDITION_LABEL_B,  IDC_CONDITION_OP_B2,
                              IDC_CONDITION_BW2,     IDC_CONDITION_COLON_B2, IDC_CONDITION_BH2};

bool IsLeadByte(unsigned char byte) {
#ifdef _WIN32
    return ::IsDBCSLeadByte(byte);
#else
    // Lead bytes of code page 932, the system's code page the texts are in.
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
#endif
}

// Whether a "\" stands as a character of its own; the second byte of a
// double-byte character (that of 表 or ソ is 0x5C) does not count.
bool HasSingleByteBackslash(const CString& text) {
    const char* p = text.c_str();
    const char* const end = p + text.GetLength();
    while (p != end) {
        if (IsLeadByte(static_cast<unsigned char>(*p))) {
            if (end - p < 2) break;
            p += 2;
        } else if (*p++ == '\\') {
            return true;
        }
    }
    return false;
}

// "%f" when that fits the field; a tolerance so large that it does not
// (from about 1e247) is shown in the shortest exponent form that reads back
// to the same value, not cut off into a different number.
CString ToleranceText(double hint) {
    std::string text = FixedText(hint);
    if (text.size() > kToleranceTextLimit) {
        char shortest[32];
        text.assign(shortest, std::to_chars(shortest, shortest + sizeof shortest, hint).ptr);
    }
    return CString(text);
}

}  // namespace

void ConditionEditor::Initialise(ConditionForm& form) {
    form.FillList(IDC_CONDITION_OP_A, kOperatorGlyphs, kTypeAOperatorCount, _condition._cmbA);
    form.FillList(IDC_CONDITION_OP_B1, kOperatorGlyphs, kTypeBOperatorCount, _condition._cmbB1);
    form.FillList(IDC_CONDITION_OP_B2, kOperatorGlyphs, kTypeBOperatorCount, _condition._cmbB2);
    _hintText = ToleranceText(_condition._hint);
    Exchange(form, false);
    EnableGroups(form);
}

void ConditionEditor::ChangeType(ConditionForm& form) {
    Exchange(form, true);
    EnableGroups(form);
}

bool ConditionEditor::Confirm(ConditionForm& form) {
    const bool exchanged = Exchange(form, true);
    _condition._cmbA = form.ListSelection(IDC_CONDITION_OP_A);
    _condition._cmbB1 = form.ListSelection(IDC_CONDITION_OP_B1);
    _condition._cmbB2 = form.ListSelection(IDC_CONDITION_OP_B2);

    const char* refusal = nullptr;
    if (_condition._attName.IsEmpty()) {
        refusal = kNameMissing;
    } else if (HasSingleByteBackslash(_condition._attName)) {
        refusal = kNameHasBackslash;
    } else if (_condition._type == 0 ? _condition._aw <= 0 || _condition._ah <= 0
                                     : _condition._bw1 <= 0 || _condition._bh1 <= 0 || _condition._bw2 <= 0 ||
                                           _condition._bh2 <= 0) {
        refusal = kTermsNotPositive;
    }
    if (refusal) {
        form.ShowError(refusal);
        return false;
    }
    // A field that failed to read (one of the type not chosen) left the fields
    // after it unread: stay open for it to be corrected rather than store them.
    if (!exchanged) return false;
    _condition._hint = ReadDecimalPrefix(_hintText.c_str());
    return true;
}

bool ConditionEditor::Exchange(ConditionForm& form, bool read) {
    const auto fail = [&form](int id) {
        form.SignalFailedField(id);
        return false;
    };
    if (!form.ExchangeText(IDC_CONDITION_NAME, _condition._attName, read)) return fail(IDC_CONDITION_NAME);
    if (!form.ExchangeText(IDC_CONDITION_CATEGORY, _condition._catName, read)) return fail(IDC_CONDITION_CATEGORY);
    form.ExchangeRadio(IDC_CONDITION_TYPE_A, _condition._type, read);
    for (const auto& number : kNumberFields)
        if (!form.ExchangeNumber(number.id, _condition.*number.field, read)) return fail(number.id);
    if (!form.ExchangeText(IDC_CONDITION_HINT, _hintText, read)) return fail(IDC_CONDITION_HINT);
    return true;
}

void ConditionEditor::EnableGroups(ConditionForm& form) {
    for (int id : kTypeAControls) form.Enable(id, _condition._type == 0);
    for (int id : kTypeBControls) form.Enable(id, _condition._type == 1);
}
