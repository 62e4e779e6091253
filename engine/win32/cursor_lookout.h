// The thread that looks at the window under the cursor for the notches run workers have posted, and injects
// them where that window only scrolls by real wheel input.
#pragma once

#include <windows.h>

#include "engine/scroll_delivery.h"

namespace kiv::engine::win32 {

// Each look asks other processes, and under Wine it can wait many milliseconds: once the cursor has been
// still for 100 ms every cursor read asks the X server, and the first such read of a thread opens that
// thread's own connection to it (about 20 ms). On this thread the look holds up no run's beat, and as one
// thread for the process it opens that connection once, not once per run. A look covers every notch handed
// over since the one before, so a look held up does not lose notches: they are injected when it comes back.
class CursorLookout final : public InjectionLookout {
  public:
    explicit CursorLookout(DeliveryPlatform& platform) noexcept : platform_(platform) {}
    CursorLookout(const CursorLookout&) = delete;
    CursorLookout& operator=(const CursorLookout&) = delete;

    // Starts the thread, which then lives as long as the process; false when it cannot be had.
    bool start() noexcept;
    // From any run's worker: never waits for a look.
    void notchesPosted(const PendingInjections& notches) noexcept override;

  private:
    static DWORD WINAPI threadMain(void* self) noexcept;
    void lookForever() noexcept;

    DeliveryPlatform& platform_;
    SRWLOCK lock_ = SRWLOCK_INIT;
    CONDITION_VARIABLE handedOver_ = CONDITION_VARIABLE_INIT;
    PendingInjections pending_;  // guarded by lock_
    CursorWindowLook look_;      // the thread's own
};

}  // namespace kiv::engine::win32
