/*
 * Finds a window by class and title, posts it a message without waiting for an answer, and claims
 * a named mutex; windows cross the interface as plain integers.
 */
#include "panel/win32/startup_platform.h"

namespace kiv::panel::win32 {

std::optional<WindowHandle> Win32StartupPlatform::findNotifyTarget() {
    HWND target = FindWindowW(kNotifyClass.data(), kNotifyTitle.data());
    if (!target) return std::nullopt;
    return WindowHandle{reinterpret_cast<std::uintptr_t>(target)};
}

void Win32StartupPlatform::postNotify(WindowHandle target) {
    PostMessageW(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(target)), kNotifyMessage, 0, 0);
}

MutexOutcome Win32StartupPlatform::createInstanceMutex() {
    mutex_.reset(CreateMutexW(nullptr, FALSE, kInstanceMutex.data()));
    if (!mutex_) return MutexOutcome::failed;
    // CreateMutexW returns a valid handle even when the name already exists; only the last error
    // tells the two cases apart.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        mutex_.reset();
        return MutexOutcome::alreadyExists;
    }
    return MutexOutcome::created;
}

}  // namespace kiv::panel::win32
