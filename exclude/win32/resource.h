// The resources of KivExclude.
#pragma once

#define IDD_OPTIONS 101
#define IDD_PICKER 102
#define IDD_PROGRAMS_PAGE 103
#define IDD_SETTINGS_PAGE 104
#define IDD_MICE_PAGE 105

// The window's own controls.
#define IDC_TABS 1000

// The programs page and the picker.
#define IDC_INTRO 1001
#define IDC_LIST 1002
#define IDC_ADD_RUNNING 1003
#define IDC_REMOVE 1004
#define IDC_LIST_STATUS 1005

// The settings page.
#define IDC_ENABLED 1101
#define IDC_THRESHOLD_LABEL 1102
#define IDC_THRESHOLD_LOW 1103
#define IDC_THRESHOLD 1104
#define IDC_THRESHOLD_HIGH 1105
#define IDC_SPEED_LABEL 1106
#define IDC_SPEED_LOW 1107
#define IDC_SPEED 1108
#define IDC_SPEED_HIGH 1109
#define IDC_STOP_LABEL 1110
#define IDC_STOP_LOW 1111
#define IDC_STOP 1112
#define IDC_STOP_HIGH 1113
#define IDC_RESET 1114
#define IDC_SETTINGS_STATUS 1115

// The mice page.
#define IDC_MICE_INTRO 1201
#define IDC_MICE_STATUS 1202
#define IDC_MICE_NOTE 1203
#define IDC_MICE_LIST 1204
