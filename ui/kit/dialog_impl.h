#pragma once

#include <windows.h>

#include "window.h"

// A modal dialog run from a template in the resources of the module that holds
// this code (the plug-in DLL, not the host's executable). The derived dialog
// supplies its message map by overriding ProcessWindowMessage; what it does not
// handle goes to the dialog manager's default handling.
class CDialogImplBase : public CWindow {
public:
    CDialogImplBase() = default;
    CDialogImplBase(const CDialogImplBase&) = delete;
    CDialogImplBase& operator=(const CDialogImplBase&) = delete;
    virtual ~CDialogImplBase() = default;

    BOOL EndDialog(INT_PTR result) const { return ::EndDialog(m_hWnd, result); }

protected:
    // The message map. Returns TRUE when the message was handled, with the
    // handler's result in result; for WM_INITDIALOG that result is what the
    // dialog manager gets (TRUE: it sets the focus to the first tab stop).
    virtual BOOL ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                      LRESULT& result) = 0;

    // DialogBoxParamA's result: the value given to EndDialog, -1 when the
    // dialog cannot be created or its initialisation throws, 0 when the owner
    // is not a valid window. An exception from any other message is dropped
    // and the message left to the default handling.
    INT_PTR RunModal(int templateId, HWND owner, LPARAM initParam);

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
};

// T names its template as the enumerator T::IDD.
template <class T>
class CDialogImpl : public CDialogImplBase {
public:
    INT_PTR DoModal(HWND owner, LPARAM initParam = 0) { return RunModal(T::IDD, owner, initParam); }
};
