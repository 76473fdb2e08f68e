#pragma once

// Ids of the rule list dialog's template, shared by the template and its code.
#define IDD_CONFIG 101
#define IDC_CONFIG_NEW 1030
#define IDC_CONFIG_EDIT 1031
#define IDC_CONFIG_DELETE 1032
#define IDC_CONFIG_LIST 1033
#define IDC_CONFIG_CLOSE 1034
