#pragma once

// The rows of the rule list as its logic sees them: each row has three cells
// (name, category, description), a check box and a selection mark. The dialog
// implements this over its list control, the tests over a plain table.
class RuleRows {
public:
    virtual int GetItemCount() const = 0;
    // Inserts a row at index with text in its first cell; false if no row was inserted.
    virtual bool InsertItem(int index, const char* text) = 0;
    virtual void SetItemText(int index, int column, const char* text) = 0;
    // False if the row is still there.
    virtual bool DeleteItem(int index) = 0;
    virtual bool IsSelected(int index) const = 0;
    virtual bool GetCheckState(int index) const = 0;
    virtual void SetCheckState(int index, bool ticked) = 0;

protected:
    ~RuleRows() = default;
};
