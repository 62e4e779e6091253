// The resources of KivExclude.
#pragma once

#define IDD_EXCLUDE 101
#define IDD_PICKER 102

#define IDC_INTRO 1001
#define IDC_LIST 1002
#define IDC_ADD_RUNNING 1003
#define IDC_REMOVE 1004
