#include "win/start_lock.h"

namespace kiv::win {

StartLock::StartLock(const wchar_t* name) noexcept : mutex_(CreateMutexW(nullptr, FALSE, name)) {
    if (!mutex_) return;
    const DWORD waited = WaitForSingleObject(mutex_.get(), 10000);
    held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
}

void StartLock::release() noexcept {
    if (held_) ReleaseMutex(mutex_.get());
    held_ = false;
}

}  // namespace kiv::win
