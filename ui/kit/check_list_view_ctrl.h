#pragma once

#include <windows.h>
#include <commctrl.h>

#include "check_toggle.h"
#include "list_view_ctrl.h"

// A list view whose rows carry check boxes: state image 1 is the unticked box,
// state image 2 the ticked one. Attached to a list of a dialog template, it
// subclasses the control and makes a click on a box (a double click counts as
// a click) and the space key on the focused row change every selected row
// alike, unless Ctrl is held. Each change reaches the owner as an item change.
class CCheckListViewCtrl : public CListViewCtrl {
public:
    static constexpr DWORD kExtendedStyle = LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT;

    CCheckListViewCtrl() = default;
    CCheckListViewCtrl(const CCheckListViewCtrl&) = delete;
    CCheckListViewCtrl& operator=(const CCheckListViewCtrl&) = delete;
    ~CCheckListViewCtrl() {
        if (m_hWnd) ::RemoveWindowSubclass(m_hWnd, &SubclassProc, 0);
    }

    // Takes over an existing list; on success its extended styles become
    // exactly check boxes and full-row selection.
    BOOL SubclassWindow(HWND list) {
        if (m_hWnd || !::SetWindowSubclass(list, &SubclassProc, 0, reinterpret_cast<DWORD_PTR>(this))) return FALSE;
        m_hWnd = list;
        ::SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, ~DWORD(0), kExtendedStyle);
        return TRUE;
    }

    bool GetCheckState(int index) const { return (GetItemState(index, LVIS_STATEIMAGEMASK) >> 12) == 2; }
    BOOL SetCheckState(int index, bool ticked) const {
        return SetItemState(index, INDEXTOSTATEIMAGEMASK(ticked ? 2 : 1), LVIS_STATEIMAGEMASK);
    }
    bool IsSelected(int index) const { return GetItemState(index, LVIS_SELECTED) != 0; }

private:
    static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                         DWORD_PTR self) {
        auto* list = reinterpret_cast<CCheckListViewCtrl*>(self);
        switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            UINT flags = 0;
            const int row = list->HitTest(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}, &flags);
            if (row < 0 || !(flags & LVHT_ONITEMSTATEICON)) break;
            ::SetFocus(hwnd);
            ToggleCheck(*list, row, (wParam & MK_CONTROL) != 0);
            return 0;
        }
        case WM_KEYDOWN:
            if (wParam != VK_SPACE) break;
            if (const int row = list->GetNextItem(-1, LVNI_FOCUSED); row >= 0)
                ToggleCheck(*list, row, ::GetKeyState(VK_CONTROL) < 0);
            return 0;
        case WM_CHAR:
            // The space key belongs to the boxes, not to the search by typing.
            if (wParam == ' ') return 0;
            break;
        case WM_NCDESTROY:
            ::RemoveWindowSubclass(hwnd, &SubclassProc, 0);
            list->m_hWnd = nullptr;
            break;
        }
        return ::DefSubclassProc(hwnd, message, wParam, lParam);
    }
};
