/*
 * Runs the rule list dialog by sending each window message to a handler that changes the host's
 * list and the visible rows together. Row i stands for rule i, and the handlers rely on that
 * match. A change in the list control refreshes _selected, which the edit and delete handlers then
 * use as the rule's index. Ticks stay in the control until the dialog closes.
 */
#include "config_dlg.h"

#include "ui/edit_condition_dlg.h"
#include "ui/rule_list_sync.h"

namespace {

const char kConfirmTitle[] = "\x8a\x6d\x94\x46";  // 確認
// 選択した条件を削除しますか？
const char kConfirmDelete[] =
    "\x91\x49\x91\xf0\x82\xb5\x82\xbd\x8f\xf0\x8c\x8f\x82\xf0\x8d\xed\x8f\x9c\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81\x48";

struct Column {
    const char* title;
    int width;
};
const Column kColumns[] = {
    {"\x91\xae\x90\xab\x96\xbc\x8f\xcc", 100},  // 属性名称
    {"\x83\x4a\x83\x65\x83\x53\x83\x8a", 100},  // カテゴリ
    {"\x8f\xf0\x8c\x8f", 300},                  // 条件
};

// The dialog's list control as the rule list's logic sees it.
class ListRows : public RuleRows {
public:
    explicit ListRows(CCheckListViewCtrl& list) : _list(list) {}

    int GetItemCount() const override { return _list.GetItemCount(); }
    // The control returns the index it really used, or -1 on failure. Any index but the one asked
    // for counts as failure, since a row placed elsewhere would no longer match its rule.
    bool InsertItem(int index, const char* text) override { return _list.InsertItem(index, text) == index; }
    void SetItemText(int index, int column, const char* text) override { _list.SetItemText(index, column, text); }
    bool DeleteItem(int index) override { return _list.DeleteItem(index); }
    bool IsSelected(int index) const override { return _list.IsSelected(index); }
    bool GetCheckState(int index) const override { return _list.GetCheckState(index); }
    void SetCheckState(int index, bool ticked) override { _list.SetCheckState(index, ticked); }

private:
    CCheckListViewCtrl& _list;
};

}  // namespace

// A handler that throws (the kit catches it) leaves rows and rules equal in
// number; a list that cannot be filled whole ends the dialog at once.
BOOL CConfigDlg::ProcessWindowMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = 0;
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog();
        result = TRUE;
        return TRUE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // Clicks on a box arrive here too, as item changes; they only cause the selection to be
        // worked out again.
        if (header->idFrom != IDC_CONFIG_LIST || header->code != LVN_ITEMCHANGED) return FALSE;
        OnItemChanged();
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_CONFIG_NEW:
            OnNew();
            return TRUE;
        case IDC_CONFIG_EDIT:
            OnEdit();
            return TRUE;
        case IDC_CONFIG_DELETE:
            OnDelete();
            return TRUE;
        case IDC_CONFIG_CLOSE:
        case IDCANCEL:  // Escape and the close box close as "閉じる" does
            OnCloseButton();
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

void CConfigDlg::OnInitDialog() {
    // The control is attached before anything else because the column and row calls below go
    // through _listCtrl. Columns come before rows so that the texts of columns 1 and 2 have a
    // place to go.
    _listCtrl.SubclassWindow(GetDlgItem(IDC_CONFIG_LIST));
    for (int i = 0; i < 3; ++i) _listCtrl.InsertColumn(i, kColumns[i].title, LVCFMT_LEFT, kColumns[i].width);
    ListRows rows(_listCtrl);
    FillRows(*_conditionList, rows);
    CenterOnOwner();
}

void CConfigDlg::OnItemChanged() {
    _selected = FirstSelected(ListRows(_listCtrl));
    GetDlgItem(IDC_CONFIG_EDIT).EnableWindow(_selected >= 0);
    GetDlgItem(IDC_CONFIG_DELETE).EnableWindow(_selected >= 0);
}

void CConfigDlg::OnNew() {
    // The braces matter: with round ones this line would declare a function instead of an editor
    // holding a default rule.
    CEditConditionDlg editor{Condition()};
    if (editor.DoModal(::GetActiveWindow()) == IDOK) {
        ListRows rows(_listCtrl);
        AppendRule(*_conditionList, rows, editor._condition);
    }
    _listCtrl.SetFocus();
}

void CConfigDlg::OnEdit() {
    // The index is checked before use because -1, meaning no selection, would turn into a huge
    // number in the cast to size_t below.
    if (!IsRuleIndex(*_conditionList, _selected)) return;
    CEditConditionDlg editor((*_conditionList)[static_cast<std::size_t>(_selected)]);
    if (editor.DoModal(::GetActiveWindow()) == IDOK) {
        ListRows rows(_listCtrl);
        ReplaceRule(*_conditionList, rows, _selected, editor._condition);
    }
    _listCtrl.SetFocus();
}

void CConfigDlg::OnDelete() {
    if (!IsRuleIndex(*_conditionList, _selected)) return;
    if (MessageBox(kConfirmDelete, kConfirmTitle, MB_YESNO | MB_DEFBUTTON1) == IDYES) {
        ListRows rows(_listCtrl);
        RemoveRule(*_conditionList, rows, _selected);
        // The selection is worked out again at once, as _selected still holds the removed row's
        // number. After deleting row 1 of 0, 1, 2, that number would name the former row 2, and a
        // second delete would hit it.
        OnItemChanged();
    }
    _listCtrl.SetFocus();
}

void CConfigDlg::OnCloseButton() {
    // The ticks must be read while the list control still exists, so this comes before EndDialog.
    StoreChecks(*_conditionList, ListRows(_listCtrl));
    EndDialog(0);
}
