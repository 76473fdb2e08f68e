#pragma once

#include <windows.h>

#include "plugin/condition_list.h"
#include "ui/config_dlg_ids.h"
#include "ui/kit/check_list_view_ctrl.h"
#include "ui/kit/dialog_impl.h"

// The rule list dialog (template 101). It edits the host's list in place: a
// rule added or edited is taken over when the editor ends with OK, a rule is
// removed after a question, and the boxes become the enable flags at closing.
class CConfigDlg : public CDialogImpl<CConfigDlg> {
public:
    enum { IDD = IDD_CONFIG };

    explicit CConfigDlg(ConditionList* conditionList) : _conditionList(conditionList) {}

protected:
    BOOL ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void OnInitDialog();
    void OnItemChanged();
    void OnNew();
    void OnEdit();
    void OnDelete();
    void OnCloseButton();

    ConditionList* _conditionList;
    CCheckListViewCtrl _listCtrl;
    // The first selected row, or -1.
    int _selected = -1;
};
