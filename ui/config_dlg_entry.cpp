// The exported entry that opens the rule list dialog over the host's list.

#include <windows.h>
#include <commctrl.h>

#include "plugin/quenlow.h"
#include "ui/config_dlg.h"

QUENLOW_API void QUENLOW_CALL acConfigDlg(ConditionList* list, HWND parent) {
    // The dialog's list view needs its window class; the host may not have
    // registered it. No failure reaches the host.
    try {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
        ::InitCommonControlsEx(&controls);
        CConfigDlg dialog(list);
        dialog.DoModal(parent);
    } catch (...) {
    }
}
