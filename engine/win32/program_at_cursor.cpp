/*
 * Answers whether the program file behind a window is on the excluded list. The window leads to a
 * process id, the id to the kept path or a fresh lookup, and the path to the list. A failure on
 * the way counts as not excluded.
 */
#include "program_at_cursor.h"

#include <memory>
#include <new>
#include <string_view>

namespace kiv::engine::win32 {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "program paths are read as UTF-16");

namespace {

constexpr DWORD kShortPathChars = 1024;
constexpr DWORD kLongestPathChars = 32768;

// The path of the process's program file into buffer; its length, or 0 when it cannot be read.
DWORD imagePath(HANDLE process, wchar_t* buffer, DWORD capacity) noexcept {
    // The call takes the buffer's size here and puts back the path's length without its
    // terminator.
    DWORD length = capacity;
    return QueryFullProcessImageNameW(process, 0, buffer, &length) ? length : 0;
}

}  // namespace

bool ProgramLookup::excluded(HWND window, const ExcludedPrograms& list) noexcept {
    DWORD processId = 0;
    if (!window || !GetWindowThreadProcessId(window, &processId) || processId == 0) return false;
    if ((!process_ || processId != processId_) && !lookUp(processId)) return false;
    return list.excludes(path_);
}

bool ProgramLookup::excludedAt(POINT at, const ExcludedPrograms& list) noexcept {
    if (list.empty()) return false;
    return excluded(WindowFromPoint(at), list);
}

bool ProgramLookup::lookUp(DWORD processId) noexcept {
    // Forgotten first, so that a failed lookup leaves no handle and the next call tries again
    // instead of matching an old path.
    process_.reset();
    processId_ = 0;
    path_.clear();
    win::unique_handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process) return false;
    wchar_t path[kShortPathChars];
    DWORD length = imagePath(process.get(), path, kShortPathChars);
    std::unique_ptr<wchar_t[]> longPath;
    // A path beyond the usual length, in a buffer for the longest one the system has.
    if (length == 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        longPath.reset(new (std::nothrow) wchar_t[kLongestPathChars]);
        if (longPath) length = imagePath(process.get(), longPath.get(), kLongestPathChars);
    }
    if (length == 0) return false;
    try {
        path_.assign(reinterpret_cast<const char16_t*>(longPath ? longPath.get() : path), length);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Kept only once path_ is filled: excluded() takes an open process_ as the sign that path_ is
    // valid.
    process_ = std::move(process);
    processId_ = processId;
    return true;
}

}  // namespace kiv::engine::win32
