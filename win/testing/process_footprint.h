// What a running program holds, as Task Manager shows it: its handles, GDI and USER objects, windows and
// private memory, read from another process.
//
// Wine leaves some of these empty: GetProcessHandleCount and GetGuiResources answer 0 there, and
// GetProcessMemoryInfo leaves PrivateUsage empty. The handles then come from the system's process list
// (which Wine fills from its server), the private memory from the page-file usage (Wine counts a process's
// anonymous resident and swapped memory there); GDI and USER objects stay 0, and the windows of the
// process's threads, counted here, are what can be seen of its USER objects.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace kiv::win::testing {

struct ProcessFootprint {
    DWORD handles = 0;
    DWORD gdiObjects = 0;
    DWORD userObjects = 0;
    DWORD windows = 0;               // top-level and child windows of the process
    std::uint64_t privateBytes = 0;  // committed memory of its own (PrivateUsage)
};

// Nothing when the process cannot be opened (it ended) or a count cannot be read.
std::optional<ProcessFootprint> footprintOf(DWORD pid);

// The windows of the process: its top-level windows and their children.
DWORD windowCountOf(DWORD pid);

// The processes whose program file has the name, in any folder, compared without regard to case.
std::vector<DWORD> processesNamed(const wchar_t* name);

}  // namespace kiv::win::testing
