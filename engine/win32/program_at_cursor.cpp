#include "program_at_cursor.h"

#include <memory>
#include <new>
#include <string_view>

#include "win/handles.h"

namespace kiv::engine::win32 {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "program paths are read as UTF-16");

namespace {

constexpr DWORD kShortPathChars = 1024;
constexpr DWORD kLongestPathChars = 32768;

// The path of the process's program file into buffer; its length, or 0 when it cannot be read.
DWORD imagePath(HANDLE process, wchar_t* buffer, DWORD capacity) noexcept {
    DWORD length = capacity;
    return QueryFullProcessImageNameW(process, 0, buffer, &length) ? length : 0;
}

bool pathExcluded(const wchar_t* path, DWORD length, const ExcludedPrograms& list) noexcept {
    return list.excludes(std::u16string_view(reinterpret_cast<const char16_t*>(path), length));
}

}  // namespace

bool programExcluded(HWND window, const ExcludedPrograms& list) noexcept {
    DWORD processId = 0;
    if (!window || !GetWindowThreadProcessId(window, &processId) || processId == 0) return false;
    const win::unique_handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process) return false;
    wchar_t path[kShortPathChars];
    if (const DWORD length = imagePath(process.get(), path, kShortPathChars))
        return pathExcluded(path, length, list);
    // A path beyond the usual length, in a buffer for the longest one the system has.
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return false;
    const std::unique_ptr<wchar_t[]> longPath(new (std::nothrow) wchar_t[kLongestPathChars]);
    if (!longPath) return false;
    const DWORD length = imagePath(process.get(), longPath.get(), kLongestPathChars);
    return length != 0 && pathExcluded(longPath.get(), length, list);
}

bool programAtCursorExcluded(const ExcludedPrograms& list) noexcept {
    if (list.empty()) return false;
    POINT at{};
    if (!GetCursorPos(&at)) return false;
    return programExcluded(WindowFromPoint(at), list);
}

}  // namespace kiv::engine::win32
