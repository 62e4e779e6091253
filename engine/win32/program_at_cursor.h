// The program of the window under the cursor, looked up when a burst is about to start a run, for the list of
// programs in which high-speed scrolling stays off.
#pragma once

#include <windows.h>

#include "engine/excluded_programs.h"

namespace kiv::engine::win32 {

// Whether the program file of window's process is on the list. A window whose process cannot be opened or
// named (it ended, the system refuses) is not excluded: the run starts as it would without the list.
bool programExcluded(HWND window, const ExcludedPrograms& list) noexcept;

// The same for the window under the cursor; an empty list costs no system call.
bool programAtCursorExcluded(const ExcludedPrograms& list) noexcept;

}  // namespace kiv::engine::win32
