// Identifiers of the relay's resources, shared by the resource script and the code.
#pragma once

#define IDD_RELAY 102
#define IDC_POSTMSG 2
#define IDC_EVENT_LIST 1000
#ifndef IDC_STATIC
#define IDC_STATIC -1
#endif
