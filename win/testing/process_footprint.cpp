/*
 * Measures what a process holds (handles, GDI and USER objects, private memory, windows) and finds
 * processes by program name. footprintOf gathers the figures one after another, so they are not
 * one atomic snapshot, and falls back on a second source where a count reads as zero. The window
 * count comes from two nested enumerations that add to one shared WindowCount.
 */
#include "process_footprint.h"

#include <psapi.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <algorithm>
#include <vector>

#include "win/handles.h"

namespace kiv::win::testing {

namespace {

// The handle count of the system's process list; nothing when the list cannot be read.
std::optional<DWORD> listedHandleCount(DWORD pid) {
    using Query = NTSTATUS(WINAPI*)(SYSTEM_INFORMATION_CLASS, PVOID, ULONG, PULONG);
    const auto query = reinterpret_cast<Query>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    if (!query) return std::nullopt;
    std::vector<std::uint8_t> buffer(1 << 20);
    for (int attempt = 0; attempt < 4; ++attempt) {
        ULONG needed = 0;
        const NTSTATUS status =
            query(SystemProcessInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
        if (status == 0) break;
        if (attempt == 3) return std::nullopt;
        // The list can grow between calls, so spare room is added: with 1 MiB tried and 3000000
        // bytes needed, the next buffer has 3065536.
        buffer.resize(std::max<std::size_t>(buffer.size() * 2, needed + 65536));
    }
    for (std::size_t at = 0;;) {
        const auto* entry = reinterpret_cast<const SYSTEM_PROCESS_INFORMATION*>(buffer.data() + at);
        if (reinterpret_cast<std::uintptr_t>(entry->UniqueProcessId) == pid) return entry->HandleCount;
        if (entry->NextEntryOffset == 0) return std::nullopt;
        // NextEntryOffset counts from the current entry, not from the start of the buffer; 0 marks
        // the last entry.
        at += entry->NextEntryOffset;
    }
}

struct WindowCount {
    DWORD pid;
    DWORD count;
};

BOOL CALLBACK countChild(HWND, LPARAM counting) {
    ++reinterpret_cast<WindowCount*>(counting)->count;
    return TRUE;
}

BOOL CALLBACK countTopLevel(HWND window, LPARAM counting) {
    auto& c = *reinterpret_cast<WindowCount*>(counting);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != c.pid) return TRUE;
    ++c.count;
    // EnumChildWindows also visits children of children, so countChild need not recurse.
    EnumChildWindows(window, countChild, counting);
    return TRUE;
}

}  // namespace

DWORD windowCountOf(DWORD pid) {
    WindowCount windows{pid, 0};
    EnumWindows(countTopLevel, reinterpret_cast<LPARAM>(&windows));
    return windows.count;
}

std::optional<ProcessFootprint> footprintOf(DWORD pid) {
    // While this handle is open the pid cannot pass to a new process, so the lookups by pid below
    // mean the same one.
    unique_handle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid));
    if (!process) return std::nullopt;
    ProcessFootprint footprint;
    if (!GetProcessHandleCount(process.get(), &footprint.handles)) return std::nullopt;
    // A zero count is taken as not reported and looked up in the system's list; it stays 0 if that
    // fails too.
    if (footprint.handles == 0) footprint.handles = listedHandleCount(pid).value_or(0);
    footprint.gdiObjects = GetGuiResources(process.get(), GR_GDIOBJECTS);
    footprint.userObjects = GetGuiResources(process.get(), GR_USEROBJECTS);
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof memory;
    if (!GetProcessMemoryInfo(process.get(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                              sizeof memory))
        return std::nullopt;
    // PagefileUsage stands in when PrivateUsage is reported as zero.
    footprint.privateBytes = memory.PrivateUsage != 0 ? memory.PrivateUsage : memory.PagefileUsage;
    footprint.windows = windowCountOf(pid);
    DWORD exitCode = 0;
    // Checked last, so that figures taken while the process was ending are discarded rather than
    // returned as low counts.
    if (!GetExitCodeProcess(process.get(), &exitCode) || exitCode != STILL_ACTIVE) return std::nullopt;
    return footprint;
}

std::vector<DWORD> processesNamed(const wchar_t* name) {
    std::vector<DWORD> pids;
    unique_handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless dwSize is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry))
        if (_wcsicmp(entry.szExeFile, name) == 0) pids.push_back(entry.th32ProcessID);
    return pids;
}

}  // namespace kiv::win::testing
