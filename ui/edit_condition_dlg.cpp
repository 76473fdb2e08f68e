/*
 * Joins the rules in ConditionEditor to the real dialog window. DialogForm turns each request of
 * the editor into a call on the dialog's controls, and the message handler picks which editor step
 * runs.
 */
#include "edit_condition_dlg.h"

#include "ui/condition_editor.h"

namespace {

const char kErrorTitle[] = "\x83G\x83\x89\x81[";  // エラー

// The editor's controls as its rules see them.
class DialogForm : public ConditionForm {
public:
    explicit DialogForm(CEditConditionDlg& dialog) : _dialog(dialog) {}

    bool ExchangeText(int id, CString& value, bool read) override { return _dialog.DDX_Text(id, value, read); }
    bool ExchangeNumber(int id, std::int32_t& value, bool read) override {
        return _dialog.DDX_Int(id, value, read);
    }
    void ExchangeRadio(int firstId, std::int32_t& index, bool read) override {
        _dialog.DDX_Radio(firstId, index, read);
    }
    void SignalFailedField(int id) override { _dialog.OnDataExchangeError(id); }

    void FillList(int id, const char* const* items, int count, std::int32_t selection) override {
        const CWindow list = _dialog.GetDlgItem(id);
        // An item's position is stored as the operator code, so the control must keep the items in
        // the order they are added; sorting would change what a code means.
        for (int i = 0; i < count; ++i) list.SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(items[i]));
        list.SendMessage(CB_SETCURSEL, static_cast<WPARAM>(selection));
    }
    std::int32_t ListSelection(int id) override {
        // CB_GETCURSEL gives CB_ERR, which is -1, when nothing is selected.
        return static_cast<std::int32_t>(_dialog.GetDlgItem(id).SendMessage(CB_GETCURSEL));
    }

    void Enable(int id, bool enabled) override { _dialog.GetDlgItem(id).EnableWindow(enabled); }
    void ShowError(const char* text) override { _dialog.MessageBox(text, kErrorTitle, MB_OK); }

private:
    CEditConditionDlg& _dialog;
};

}  // namespace

BOOL CEditConditionDlg::ProcessWindowMessage(HWND, UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    // Form and editor are built anew for each message and hold only references; what must last
    // between messages lives in _condition and _hintText.
    DialogForm form(*this);
    ConditionEditor editor(_condition, _hintText);
    result = 0;
    switch (message) {
    case WM_INITDIALOG:
        editor.Initialise(form);
        CenterOnOwner();
        result = TRUE;
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            if (editor.Confirm(form)) EndDialog(IDOK);
            return TRUE;
        case IDCANCEL:
            // _condition may already hold typed values here, since a click on a type button stores
            // the fields; the result code tells the caller to drop them.
            EndDialog(IDCANCEL);
            return TRUE;
        case IDC_CONDITION_TYPE_A:
        case IDC_CONDITION_TYPE_B:
            if (HIWORD(wParam) != BN_CLICKED) return FALSE;
            editor.ChangeType(form);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}
