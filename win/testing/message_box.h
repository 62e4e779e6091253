// The system's message boxes of another process, found from outside as a user sees them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace kiv::win::testing {

// The visible top-level windows of the dialog class "#32770" (message boxes among them) of the process.
std::vector<HWND> messageBoxesOf(DWORD processId);

// The message a box shows (its static text, control 0xFFFF).
std::wstring messageBoxText(HWND box);

}  // namespace kiv::win::testing
