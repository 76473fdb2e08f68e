#pragma once

#include <cstdint>

#include "plugin/condition.h"

// What the condition editor needs of its window. Fields and lists are named by
// their control ids (edit_condition_ids.h).
class ConditionForm {
public:
    virtual ~ConditionForm() = default;

    // Move one field between its control and a value: read true takes the
    // control's contents, read false shows the value. False when the field
    // fails; a number field that fails to read gives 0.
    virtual bool ExchangeText(int id, CString& value, bool read) = 0;
    virtual bool ExchangeNumber(int id, std::int32_t& value, bool read) = 0;
    // The radio group starting at firstId: the checked button's index, -1 for none.
    virtual void ExchangeRadio(int firstId, std::int32_t& index, bool read) = 0;
    // A field failed: beep and put the focus on it.
    virtual void SignalFailedField(int id) = 0;

    // Fills a drop-down list with items and selects one; an index outside the
    // list leaves it without a selection.
    virtual void FillList(int id, const char* const* items, int count, std::int32_t selection) = 0;
    // The selected item's index, -1 for none.
    virtual std::int32_t ListSelection(int id) = 0;

    virtual void Enable(int id, bool enabled) = 0;
    // An error message box owned by the editor.
    virtual void ShowError(const char* text) = 0;
};

// The rules of the condition editor, over the rule under edit and the text of
// its tolerance field.
class ConditionEditor {
public:
    ConditionEditor(Condition& condition, CString& hintText) : _condition(condition), _hintText(hintText) {}

    // Fills the lists and fields from the rule and enables the chosen type's controls.
    void Initialise(ConditionForm& form);
    // After a type button was clicked: stores the fields, re-enables.
    void ChangeType(ConditionForm& form);
    // OK: stores and checks the fields. True when the dialog is to end with
    // IDOK; false when it stays open (a message was shown, or a field failed).
    bool Confirm(ConditionForm& form);

private:
    // Moves the fields in a fixed order and stops at the first that fails.
    bool Exchange(ConditionForm& form, bool read);
    void EnableGroups(ConditionForm& form);

    Condition& _condition;
    CString& _hintText;
};
