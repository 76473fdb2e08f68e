#pragma once

#include <windows.h>

#include "plugin/condition.h"
#include "ui/edit_condition_ids.h"
#include "ui/kit/data_exchange.h"
#include "ui/kit/dialog_impl.h"

// The modal editor of one rule (template 105). It works on its own copy of the
// rule; after DoModal returned IDOK (1), _condition holds the edited rule with
// _bEnable as it was handed in. Any other result means nothing is to be taken.
class CEditConditionDlg : public CDialogImpl<CEditConditionDlg>, public CWinDataExchange<CEditConditionDlg> {
public:
    enum { IDD = IDD_EDIT_CONDITION };

    explicit CEditConditionDlg(const Condition& condition) : _condition(condition) {}

    Condition _condition;
    // The tolerance as the tolerance field shows it and last gave it back.
    CString _hintText;

protected:
    BOOL ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
};
