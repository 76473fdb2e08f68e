/*
 * Turns method calls into list-view window messages. Where a message needs a structure, the method
 * fills one on its own stack and passes the address; SendMessage returns only after the control
 * has handled the message, so the structure lives long enough. The class adds no state to the
 * handle it inherits, which is why even the methods that change the control are const.
 */
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "window.h"

// A list-view control in report view, reached through its messages (narrow texts).
class CListViewCtrl : public CWindow {
public:
    using CWindow::CWindow;

    // The 0 in wParam is an empty mask, so style replaces the whole extended style and bits left
    // out of it are cleared. The previous style is returned.
    DWORD SetExtendedListViewStyle(DWORD style) const {
        return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, style));
    }

    // Returns the column's index, or -1.
    int InsertColumn(int index, const char* title, int format, int width) const {
        LVCOLUMNA column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        column.fmt = format;
        column.cx = width;
        // The structure also serves messages that write text back, hence its non-const pointer; an
        // insertion only reads the title.
        column.pszText = const_cast<char*>(title);
        column.iSubItem = index;
        return static_cast<int>(SendMessage(LVM_INSERTCOLUMNA, static_cast<WPARAM>(index),
                                            reinterpret_cast<LPARAM>(&column)));
    }

    int GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }

    // Returns the new row's index, or -1.
    int InsertItem(int index, const char* text) const {
        // The zeroed iSubItem is required: a row is inserted through its first column, and the
        // other cells are filled afterwards with SetItemText.
        LVITEMA item{};
        item.mask = LVIF_TEXT;
        item.iItem = index;
        item.pszText = const_cast<char*>(text);
        return static_cast<int>(SendMessage(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    }

    // This message takes the row from wParam and needs no mask, so item.iItem and item.mask stay
    // zero.
    BOOL SetItemText(int index, int column, const char* text) const {
        LVITEMA item{};
        item.iSubItem = column;
        item.pszText = const_cast<char*>(text);
        return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXTA, static_cast<WPARAM>(index),
                                             reinterpret_cast<LPARAM>(&item)));
    }

    BOOL DeleteItem(int index) const { return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(index))); }

    // The next row after start (-1: from the top) that has the flags (LVNI_*), or -1.
    int GetNextItem(int start, UINT flags) const {
        return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(start), MAKELPARAM(flags, 0)));
    }

    UINT GetItemState(int index, UINT mask) const {
        return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(index), mask));
    }

    // Only the bits set in mask change. An index of -1 applies the change to every row.
    BOOL SetItemState(int index, UINT state, UINT mask) const {
        LVITEMA item{};
        item.state = state;
        item.stateMask = mask;
        return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(index),
                                             reinterpret_cast<LPARAM>(&item)));
    }

    // The row and the part of it (LVHT_*) at a point in client coordinates.
    int HitTest(POINT point, UINT* flags) const {
        // Returns -1 when the point is on no row. flags is written in either case, so it must not
        // be null.
        LVHITTESTINFO info{};
        info.pt = point;
        const int index = static_cast<int>(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
        *flags = info.flags;
        return index;
    }
};
