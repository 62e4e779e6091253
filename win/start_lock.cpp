/*
 * Serialises program starts through a named mutex, and decides from the command line and a window
 * lookup whether this start goes on.
 */
#include "win/start_lock.h"

#include "common/engine_start.h"

namespace kiv::win {

StartLock::StartLock(const wchar_t* name) noexcept : mutex_(CreateMutexW(nullptr, FALSE, name)) {
    if (!mutex_) return;
    const DWORD waited = WaitForSingleObject(mutex_.get(), 10000);
    // An abandoned mutex belongs to the waiter too and needs releasing; after a timeout held_
    // stays false.
    held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
}

void StartLock::release() noexcept {
    // A mutex can be released only by the thread that owns it, so call this on the constructing
    // thread. Repeated calls do nothing.
    if (held_) ReleaseMutex(mutex_.get());
    held_ = false;
}

bool engineStartRuns(std::string_view commandLine, const char* windowClass,
                     const char* windowTitle) noexcept {
    const HWND running = FindWindowA(windowClass, windowTitle);
    switch (common::startActionFor(commandLine, running != nullptr)) {
        case common::StartAction::QuitRunningInstance:
            // Without a running instance this posts to this thread's own queue, and the start simply ends.
            PostMessageA(running, WM_QUIT, 0, 0);
            return false;
        case common::StartAction::Exit:
            return false;
        case common::StartAction::Run:
            break;
    }
    return true;
}

}  // namespace kiv::win
