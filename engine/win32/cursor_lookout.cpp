#include "cursor_lookout.h"

#include "win/handles.h"

namespace kiv::engine::win32 {

bool CursorLookout::start() noexcept {
    win::unique_handle thread(CreateThread(nullptr, 0, &CursorLookout::threadMain, this, 0, nullptr));
    return static_cast<bool>(thread);  // the handle is closed here: nobody waits for the thread
}

void CursorLookout::notchesPosted(const PendingInjections& notches) noexcept {
    AcquireSRWLockExclusive(&lock_);
    pending_.up += notches.up;
    pending_.down += notches.down;
    ReleaseSRWLockExclusive(&lock_);
    WakeConditionVariable(&handedOver_);
}

DWORD WINAPI CursorLookout::threadMain(void* self) noexcept {
    static_cast<CursorLookout*>(self)->lookForever();
    return 0;
}

void CursorLookout::lookForever() noexcept {
    for (;;) {
        AcquireSRWLockExclusive(&lock_);
        while (pending_.empty()) SleepConditionVariableSRW(&handedOver_, &lock_, INFINITE, 0);
        const PendingInjections taken = pending_;
        pending_ = {};
        ReleaseSRWLockExclusive(&lock_);
        // The look is made outside the lock: a worker handing over notches meanwhile does not wait for it.
        injectPending(platform_, look_, taken);
    }
}

}  // namespace kiv::engine::win32
