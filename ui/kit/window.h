#pragma once

#include <windows.h>

// A window handle with the few operations the dialogs use. It owns nothing.
class CWindow {
public:
    CWindow(HWND hwnd = nullptr) : m_hWnd(hwnd) {}

    operator HWND() const { return m_hWnd; }

    CWindow GetDlgItem(int id) const { return CWindow(::GetDlgItem(m_hWnd, id)); }
    BOOL EnableWindow(BOOL enable) const { return ::EnableWindow(m_hWnd, enable); }
    HWND SetFocus() const { return ::SetFocus(m_hWnd); }
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::SendMessageA(m_hWnd, message, wParam, lParam);
    }
    int MessageBox(const char* text, const char* caption, UINT type) const {
        return ::MessageBoxA(m_hWnd, text, caption, type);
    }

    // Centres this pop-up window on its owner, or on the work area of its
    // monitor when it has no visible, restored owner; either way inside the
    // work area. Without monitor information the window stays where it is.
    void CenterOnOwner() const;

    HWND m_hWnd;
};
