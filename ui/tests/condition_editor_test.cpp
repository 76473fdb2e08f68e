/*
 * Drives ConditionEditor without a window. FakeForm stands in for the dialog's controls: the
 * editor fills it in Initialise, a test changes its values as a user would, and Confirm or
 * ChangeType reads them back into the Condition. Opened bundles these parts in a state ready for
 * editing. The tests then look at the stored rule, the enabled controls, and the order in which
 * fields were exchanged and errors reported.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ui/condition_editor.h"
#include "ui/edit_condition_ids.h"
#include "ui/tests/editor_messages.h"

namespace {

// The editor's window as plain values. A number field either holds a number
// or text that does not read as one; what happened is logged in order.
class FakeForm : public ConditionForm {
public:
    // The value is kept beside the flag, so a field can be made unreadable without losing its
    // number.
    struct Number {
        std::int32_t value;
        bool readable;
    };

    std::map<int, std::string> texts;
    std::map<int, Number> numbers;
    // No test uses -2 as a type, so a radio group the editor never wrote to stands out.
    std::int32_t radio = -2;
    std::map<int, std::vector<std::string>> listItems;
    std::map<int, std::int32_t> selections;
    std::map<int, bool> enabled;
    std::vector<int> exchanged;      // ids in the order the exchange reached them
    std::vector<std::string> events;  // failed fields and messages, in order

    bool ExchangeText(int id, CString& value, bool read) override {
        exchanged.push_back(id);
        if (read)
            value = CString(texts[id]);
        else
            texts[id] = value.str();
        return true;
    }
    // A read that fails still sets value to 0, and the tests rely on that: the terms check then
    // sees a term that is not positive.
    bool ExchangeNumber(int id, std::int32_t& value, bool read) override {
        exchanged.push_back(id);
        if (!read) {
            numbers[id] = {value, true};
            return true;
        }
        // at() throws for a field that was never filled, so Initialise has to run before any read.
        const Number number = numbers.at(id);
        value = number.readable ? number.value : 0;
        return number.readable;
    }
    // Has no result to return: unlike a number, the choice cannot fail to read, and -1 stands for
    // no button chosen.
    void ExchangeRadio(int firstId, std::int32_t& index, bool read) override {
        exchanged.push_back(firstId);
        if (read)
            index = radio;
        else
            radio = index;
    }
    void SignalFailedField(int id) override { events.push_back("failed " + std::to_string(id)); }
    void FillList(int id, const char* const* items, int count, std::int32_t selection) override {
        // Copies the texts and replaces earlier items, so a list filled twice does not hold them
        // twice.
        listItems[id].assign(items, items + count);
        selections[id] = selection;
    }
    std::int32_t ListSelection(int id) override { return selections.at(id); }
    void Enable(int id, bool on) override { enabled[id] = on; }
    void ShowError(const char* text) override { events.push_back(text); }

    void Unreadable(int id) { numbers[id].readable = false; }
};

// An editor opened on a rule, with the form it filled.
struct Opened {
    // The editor works on this object's own condition and hintText, which is how the tests can see
    // what it stored.
    explicit Opened(const Condition& rule) : condition(rule), editor(condition, hintText) {
        editor.Initialise(form);
        // Forgets the ids logged while the form was filled, so exchanged afterwards shows only
        // what Confirm or ChangeType reached.
        form.exchanged.clear();
    }
    // Must stay above editor, as must hintText: members are initialised in the order of
    // declaration, and editor is given both.
    Condition condition;
    CString hintText;
    ConditionEditor editor;
    FakeForm form;
};

// The labels and colons belong to the group as well, so they are expected to be greyed together
// with the fields.
const std::vector<int> kTypeA = {IDC_CONDITION_LABEL_A, IDC_CONDITION_OP_A, IDC_CONDITION_AW,
                                 IDC_CONDITION_COLON_A, IDC_CONDITION_AH};
const std::vector<int> kTypeB = {IDC_CONDITION_BW1,   IDC_CONDITION_COLON_B1, IDC_CONDITION_BH1,
                                 IDC_CONDITION_OP_B1, IDC_CONDITION_LABEL_B,  IDC_CONDITION_OP_B2,
                                 IDC_CONDITION_BW2,   IDC_CONDITION_COLON_B2, IDC_CONDITION_BH2};

// at() throws for a control whose state was never set, so each control of both groups must have
// been enabled or disabled explicitly.
void ExpectGroups(FakeForm& form, bool a, bool b) {
    for (int id : kTypeA) EXPECT_EQ(form.enabled.at(id), a) << id;
    for (int id : kTypeB) EXPECT_EQ(form.enabled.at(id), b) << id;
}

// The order matters because a failed number field ends the exchange: whatever comes later in this
// list keeps its old value in the rule. The id of the first radio button stands for the whole type
// choice.
const std::vector<int> kExchangeOrder = {IDC_CONDITION_NAME, IDC_CONDITION_CATEGORY, IDC_CONDITION_TYPE_A,
                                         IDC_CONDITION_AW,   IDC_CONDITION_AH,       IDC_CONDITION_BW1,
                                         IDC_CONDITION_BH1,  IDC_CONDITION_BW2,      IDC_CONDITION_BH2,
                                         IDC_CONDITION_HINT};

TEST(ConditionEditor, NewRuleOpensWithItsDefaults) {
    const Condition rule;
    Condition condition = rule;
    CString hintText;
    FakeForm form;
    ConditionEditor(condition, hintText).Initialise(form);

    EXPECT_EQ(form.exchanged, kExchangeOrder);
    const std::vector<std::string> all = {"\x81\x83", "\x81\x85", "\x81\x81", "\x81\x86", "\x81\x84"};  // ＜≦＝≧＞
    // Type B is offered only the first two glyphs, so its selections 0 and 1 are also valid
    // positions in the full list.
    const std::vector<std::string> two(all.begin(), all.begin() + 2);
    EXPECT_EQ(form.listItems[IDC_CONDITION_OP_A], all);
    EXPECT_EQ(form.listItems[IDC_CONDITION_OP_B1], two);
    EXPECT_EQ(form.listItems[IDC_CONDITION_OP_B2], two);
    // Position 2 is the equals glyph; position 1, expected for both type B lists, is "less than or
    // equal".
    EXPECT_EQ(form.selections[IDC_CONDITION_OP_A], 2);
    EXPECT_EQ(form.selections[IDC_CONDITION_OP_B1], 1);
    EXPECT_EQ(form.selections[IDC_CONDITION_OP_B2], 1);
    EXPECT_EQ(form.texts[IDC_CONDITION_NAME], "");
    EXPECT_EQ(form.texts[IDC_CONDITION_CATEGORY], "");
    EXPECT_EQ(form.radio, 0);
    for (int id : {IDC_CONDITION_AW, IDC_CONDITION_BW1, IDC_CONDITION_BW2}) EXPECT_EQ(form.numbers[id].value, 4);
    for (int id : {IDC_CONDITION_AH, IDC_CONDITION_BH1, IDC_CONDITION_BH2}) EXPECT_EQ(form.numbers[id].value, 3);
    EXPECT_EQ(form.texts[IDC_CONDITION_HINT], "0.010000");
    ExpectGroups(form, true, false);
    EXPECT_TRUE(form.events.empty());
}

// Types other than 0 and 1 leave both groups disabled, yet the radio group still receives the
// number unchanged.
TEST(ConditionEditor, TypeChoosesTheEnabledGroup) {
    const struct {
        std::int32_t type;
        bool a, b;
    } cases[] = {{0, true, false}, {1, false, true}, {7, false, false}, {-1, false, false}};
    for (const auto& c : cases) {
        Condition rule;
        rule._type = c.type;
        Opened opened(rule);
        SCOPED_TRACE(c.type);
        ExpectGroups(opened.form, c.a, c.b);
        EXPECT_EQ(opened.form.radio, c.type);
    }
}

TEST(ConditionEditor, ToleranceFieldText) {
    const struct {
        double hint;
        std::string shown;
    } cases[] = {
        {0.0000001, "0.000000"},
        {-2.5, "-2.500000"},
        {1e248, "1e+248"},  // "%f" would take 256 characters
        {1.7976931348623157e308, "1.7976931348623157e+308"},
    };
    for (const auto& c : cases) {
        Condition rule;
        rule._hint = c.hint;
        // The temporary Opened lives until the end of the whole statement, long enough for the
        // comparison.
        EXPECT_EQ(Opened(rule).form.texts[IDC_CONDITION_HINT], c.shown) << c.hint;
    }
    Condition longest;
    longest._hint = -1e247;  // -9999999999999999521...848.000000, the most that fits
    // Taken as a copy, because the temporary form is gone after this statement.
    const std::string shown = Opened(longest).form.texts[IDC_CONDITION_HINT];
    // The sign, 247 digits, the point and six decimals make 255. The value 1e248 needs no sign but
    // has 249 digits, which makes 256 and brings the exponent form.
    EXPECT_EQ(shown.size(), 255u);
    EXPECT_EQ(shown.substr(0, 10), "-999999999");
    EXPECT_EQ(shown.substr(shown.size() - 10), "848.000000");
}

// An editor on a valid type A rule named "a", whose fields the case changes before OK.
struct ConfirmCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*edit)(FakeForm&);
    std::vector<std::string> events;  // empty: the dialog ends with IDOK
};

TEST(ConditionEditor, OkChecksInOrderAndShowsTheFirstMessage) {
    // The name cases turn on the byte 0x5C, which is a backslash on its own but also the second
    // byte of some double-byte characters. In 95 5C 5C the first two bytes are one character and
    // the third is a real backslash, so the name is refused; 83 5C alone is accepted. A lead byte
    // at the very end has no second byte and is accepted too.
    const ConfirmCase cases[] = {
        {"valid", [](FakeForm&) {}, {}},
        {"empty name before bad terms",
         [](FakeForm& f) {
             // Two errors at once: only the message for the name may appear, since the checks stop
             // at the first one.
             f.texts[IDC_CONDITION_NAME] = "";
             f.numbers[IDC_CONDITION_AW].value = 0;
         },
         {kMessageNameMissing}},
        {"spaces are a name", [](FakeForm& f) { f.texts[IDC_CONDITION_NAME] = "  "; }, {}},
        {"backslash", [](FakeForm& f) { f.texts[IDC_CONDITION_NAME] = "a\\b"; }, {kMessageBackslash}},
        {"backslash first", [](FakeForm& f) { f.texts[IDC_CONDITION_NAME] = "\\"; }, {kMessageBackslash}},
        {"backslash after a double-byte character",
         [](FakeForm& f) { f.texts[IDC_CONDITION_NAME] = "\x95\x5C\\"; },  // 表\ .
         {kMessageBackslash}},
        {"backslash before bad terms",
         [](FakeForm& f) {
             f.texts[IDC_CONDITION_NAME] = "a\\";
             f.numbers[IDC_CONDITION_AH].value = -1;
         },
         {kMessageBackslash}},
        {"hyo", [](FakeForm& f) { f.texts[IDC_CONDITION_NAME] = "a\x95\x5C" "b"; }, {}},  // a表b
        {"so", [](FakeForm& f) { f.texts[IDC_CONDITION_NAME] = "\x83\x5C"; }, {}},         // ソ
        {"lead byte last", [](FakeForm& f) { f.texts[IDC_CONDITION_NAME] = "a\x95"; }, {}},
        {"backslash in the category", [](FakeForm& f) { f.texts[IDC_CONDITION_CATEGORY] = "c\\d"; }, {}},
        {"type A width 0", [](FakeForm& f) { f.numbers[IDC_CONDITION_AW].value = 0; }, {kMessageTerms}},
        {"type A height negative", [](FakeForm& f) { f.numbers[IDC_CONDITION_AH].value = -3; }, {kMessageTerms}},
        {"type A ignores the B terms", [](FakeForm& f) { f.numbers[IDC_CONDITION_BH2].value = 0; }, {}},
        {"type B checks its terms",
         [](FakeForm& f) {
             f.radio = 1;
             f.numbers[IDC_CONDITION_BW1].value = 0;
         },
         {kMessageTerms}},
        {"type B ignores the A terms",
         [](FakeForm& f) {
             f.radio = 1;
             f.numbers[IDC_CONDITION_AW].value = 0;
         },
         {}},
        {"no type checks the B terms",
         [](FakeForm& f) {
             // With no type chosen the B terms are the ones checked, although neither group is
             // enabled for that value.
             f.radio = -1;
             f.numbers[IDC_CONDITION_BH2].value = 0;
         },
         {kMessageTerms}},
        {"type B emptied upper height: beep and focus, then the message",
         [](FakeForm& f) {
             // The unreadable height is stored as 0. The failure is signalled first, and then the
             // terms check refuses the 0 and adds its message.
             f.radio = 1;
             f.Unreadable(IDC_CONDITION_BH2);
         },
         {"failed 1017", kMessageTerms}},
    };
    for (const auto& c : cases) {
        Condition rule;
        rule._attName = "a";
        Opened opened(rule);
        // The change is made after Initialise has filled the form; made earlier, it would be
        // overwritten.
        c.edit(opened.form);
        const bool ended = opened.editor.Confirm(opened.form);
        EXPECT_EQ(opened.form.events, c.events) << c.name;
        // Confirm may return true only if nothing was reported, so an empty event list doubles as
        // the expected result.
        EXPECT_EQ(ended, c.events.empty()) << c.name;
    }
}

TEST(ConditionEditor, OkStoresTheFields) {
    Condition rule;
    // No field of the form shows this flag, so OK must leave it as it was.
    rule._bEnable = false;
    Opened opened(rule);
    FakeForm& f = opened.form;
    f.texts[IDC_CONDITION_NAME] = "wide";
    f.texts[IDC_CONDITION_CATEGORY] = "\x89\xE6\x91\x9C\\wide";  // 画像\wide
    f.radio = 1;
    // Accepted and stored as it is, because type B is chosen and the A terms are not checked.
    f.numbers[IDC_CONDITION_AW].value = 0;
    f.numbers[IDC_CONDITION_BW1].value = 16;
    f.numbers[IDC_CONDITION_BH1].value = 9;
    f.numbers[IDC_CONDITION_BW2].value = 4;
    f.numbers[IDC_CONDITION_BH2].value = 3;
    // No selection is not an error: -1 goes into the rule as the operator code.
    f.selections[IDC_CONDITION_OP_A] = -1;
    f.selections[IDC_CONDITION_OP_B1] = 0;
    f.selections[IDC_CONDITION_OP_B2] = 1;
    // Leading blanks are skipped and reading stops at the first character that does not belong to
    // the number, which leaves 0.5.
    f.texts[IDC_CONDITION_HINT] = " 0.5abc";

    ASSERT_TRUE(opened.editor.Confirm(f));
    // The complete list, once: a single pass over the fields is enough for OK.
    EXPECT_EQ(f.exchanged, kExchangeOrder);
    const Condition& c = opened.condition;
    EXPECT_FALSE(c._bEnable);
    EXPECT_STREQ(c._attName, "wide");
    EXPECT_STREQ(c._catName, "\x89\xE6\x91\x9C\\wide");
    EXPECT_EQ(c._type, 1);
    EXPECT_EQ(c._aw, 0);
    EXPECT_EQ(c._ah, 3);
    EXPECT_EQ(c._bw1, 16);
    EXPECT_EQ(c._bh1, 9);
    EXPECT_EQ(c._bw2, 4);
    EXPECT_EQ(c._bh2, 3);
    EXPECT_EQ(c._cmbA, -1);
    EXPECT_EQ(c._cmbB1, 0);
    EXPECT_EQ(c._cmbB2, 1);
    EXPECT_EQ(c._hint, 0.5);
}

// The fields are written to the rule before they are checked, so a refused OK has already changed
// it. The tolerance text is kept in hintText, but it becomes a number only when OK succeeds; until
// then _hint stays at its default 0.01.
TEST(ConditionEditor, RefusedOkKeepsWhatItReadButNotTheTolerance) {
    Condition rule;
    rule._attName = "a";
    Opened opened(rule);
    opened.form.texts[IDC_CONDITION_NAME] = "";
    opened.form.texts[IDC_CONDITION_HINT] = "0.5";
    opened.form.selections[IDC_CONDITION_OP_A] = 4;
    EXPECT_FALSE(opened.editor.Confirm(opened.form));
    EXPECT_STREQ(opened.condition._attName, "");
    EXPECT_EQ(opened.condition._cmbA, 4);
    EXPECT_STREQ(opened.hintText, "0.5");
    EXPECT_EQ(opened.condition._hint, 0.01);
}

TEST(ConditionEditor, FailedFieldOfTheOtherTypeKeepsTheDialogOpen) {
    Condition rule;
    rule._attName = "a";
    rule._type = 1;
    Opened opened(rule);
    FakeForm& f = opened.form;
    // This field belongs to type A while the rule is type B. The terms that count are valid, so no
    // message follows, but the failed exchange alone keeps the dialog open.
    f.Unreadable(IDC_CONDITION_AW);
    // Comes after the unreadable field in the exchange order, so the first attempt must not store
    // it.
    f.numbers[IDC_CONDITION_BW2].value = 21;
    f.texts[IDC_CONDITION_HINT] = "0.5";

    EXPECT_FALSE(opened.editor.Confirm(f));
    EXPECT_EQ(f.events, std::vector<std::string>{"failed 1012"});
    EXPECT_EQ(opened.condition._bw2, 4);  // not reached by the exchange
    EXPECT_EQ(opened.condition._hint, 0.01);

    // Once the field reads again, the second attempt gets through the whole form and picks up the
    // 21 and the tolerance that were left behind.
    f.numbers[IDC_CONDITION_AW] = {5, true};
    f.events.clear();
    EXPECT_TRUE(opened.editor.Confirm(f));
    EXPECT_TRUE(f.events.empty());
    EXPECT_EQ(opened.condition._bw2, 21);
    EXPECT_EQ(opened.condition._hint, 0.5);
}

// Changing the type reads the form in the usual order until a field fails. Name, type and the
// width 8 come before the unreadable height and are stored; the height becomes 0; _bw1 comes after
// it and keeps 4 instead of 2.
TEST(ConditionEditor, TypeChangeStoresTheFieldsUpToAFailure) {
    Condition rule;
    Opened opened(rule);
    FakeForm& f = opened.form;
    f.texts[IDC_CONDITION_NAME] = "n";
    f.radio = 1;
    f.numbers[IDC_CONDITION_AW].value = 8;
    f.Unreadable(IDC_CONDITION_AH);
    f.numbers[IDC_CONDITION_BW1].value = 2;

    opened.editor.ChangeType(f);
    EXPECT_EQ(f.events, std::vector<std::string>{"failed 1015"});
    EXPECT_STREQ(opened.condition._attName, "n");
    EXPECT_EQ(opened.condition._type, 1);
    EXPECT_EQ(opened.condition._aw, 8);
    EXPECT_EQ(opened.condition._ah, 0);
    EXPECT_EQ(opened.condition._bw1, 4);
    // The groups switch despite the failure, because the type was read before the field that
    // failed.
    ExpectGroups(f, false, true);
    // The first five ids, ending with the field that failed.
    EXPECT_EQ(f.exchanged, std::vector<int>(kExchangeOrder.begin(), kExchangeOrder.begin() + 5));
}

}  // namespace
