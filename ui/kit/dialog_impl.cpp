#include "dialog_impl.h"

namespace {

// The dialog being created on this thread. The dialog procedure takes it at
// the first message of the new window, which comes before WM_INITDIALOG
// (WM_SETFONT does), so the initialisation parameter stays the caller's.
thread_local CDialogImplBase* t_starting = nullptr;

// The module whose code this is: the DLL that holds the dialogs' templates.
HINSTANCE ModuleOfThisCode() {
    HMODULE module = nullptr;
    ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCSTR>(&ModuleOfThisCode), &module);
    return module;
}

}  // namespace

INT_PTR CDialogImplBase::RunModal(int templateId, HWND owner, LPARAM initParam) {
    t_starting = this;
    const INT_PTR result =
        ::DialogBoxParamA(ModuleOfThisCode(), MAKEINTRESOURCEA(templateId), owner, &DialogProc, initParam);
    t_starting = nullptr;
    return result;
}

INT_PTR CALLBACK CDialogImplBase::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* dialog = reinterpret_cast<CDialogImplBase*>(::GetWindowLongPtrA(hwnd, DWLP_USER));
    if (!dialog) {
        dialog = t_starting;
        if (!dialog) return FALSE;
        t_starting = nullptr;
        dialog->m_hWnd = hwnd;
        ::SetWindowLongPtrA(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(dialog));
    }
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrA(hwnd, DWLP_USER, 0);
        dialog->m_hWnd = nullptr;
        return FALSE;
    }

    LRESULT result = 0;
    try {
        if (!dialog->ProcessWindowMessage(hwnd, message, wParam, lParam, result)) return FALSE;
    } catch (...) {
        // No exception may unwind through the dialog manager into the caller.
        // A dialog that fails to initialise ends as one that cannot be created.
        if (message == WM_INITDIALOG) ::EndDialog(hwnd, -1);
        return FALSE;
    }
    if (message == WM_INITDIALOG) return result;
    ::SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, result);
    return TRUE;
}
