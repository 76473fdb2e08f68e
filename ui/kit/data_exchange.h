#pragma once

#include <windows.h>

#include <cstdint>
#include <new>
#include <string>

#include "plugin/cstring.h"

// Moves values between a dialog's controls and variables. save false fills the
// control from the variable, save true reads the control into the variable.
// Each call returns false when the field fails; the caller decides what
// follows and may signal it with OnDataExchangeError. T is the dialog.
template <class T>
class CWinDataExchange {
public:
    // Fails when the control refuses the text, delivers fewer characters than
    // it reported, or the text cannot be stored; the variable then keeps its value.
    BOOL DDX_Text(int id, CString& value, BOOL save) {
        if (!save) return ::SetDlgItemTextA(Dialog(), id, value.c_str());
        const HWND control = ::GetDlgItem(Dialog(), id);
        try {
            const int length = ::GetWindowTextLengthA(control);
            std::string text(static_cast<std::size_t>(length) + 1, '\0');
            if (::GetWindowTextA(control, &text[0], length + 1) < length) return FALSE;
            text.resize(static_cast<std::size_t>(length));
            value = CString(text);
            return TRUE;
        } catch (const std::bad_alloc&) {
            return FALSE;
        }
    }

    // A signed decimal whole number as GetDlgItemInt reads it; a field that
    // fails (no digits, out of range) gives 0.
    BOOL DDX_Int(int id, std::int32_t& value, BOOL save) {
        if (!save) return ::SetDlgItemInt(Dialog(), id, static_cast<UINT>(value), TRUE);
        BOOL translated = FALSE;
        const UINT number = ::GetDlgItemInt(Dialog(), id, &translated, TRUE);
        value = translated ? static_cast<std::int32_t>(number) : 0;
        return translated;
    }

    // The radio group that starts at control firstId, up to the next control
    // that starts a group: index of the checked button, -1 when none is.
    // Filling checks the button at index and unchecks the others. Never fails.
    BOOL DDX_Radio(int firstId, std::int32_t& index, BOOL save) {
        if (save) index = -1;
        std::int32_t button = 0;
        for (HWND control = ::GetDlgItem(Dialog(), firstId); control;) {
            if (::SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) {
                if (!save)
                    ::SendMessageA(control, BM_SETCHECK, button == index ? BST_CHECKED : BST_UNCHECKED, 0);
                else if (index < 0 && ::SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED)
                    index = button;
                ++button;
            }
            control = ::GetWindow(control, GW_HWNDNEXT);
            if (control && (::GetWindowLongA(control, GWL_STYLE) & WS_GROUP)) break;
        }
        return TRUE;
    }

    // A field failed: the simple beep, and the focus on its control.
    void OnDataExchangeError(int id) {
        ::MessageBeep(static_cast<UINT>(-1));
        ::SetFocus(::GetDlgItem(Dialog(), id));
    }

private:
    HWND Dialog() const { return static_cast<const T*>(this)->m_hWnd; }
};
