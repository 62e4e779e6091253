// Momentum runs on worker threads of their own, driven by the real clock and an 8 ms pause per tick.
#pragma once

#include <windows.h>

#include "cursor_lookout.h"
#include "engine/momentum_run.h"
#include "engine/scroll_engine.h"
#include "engine_observer.h"
#include "qpc_clock.h"

namespace kiv::engine::win32 {

// Asks the system to honour the process's timer-resolution requests while it has no visible window. Without
// this a hidden process may have its requests ignored, and every 8 ms pause stretches to the default tick of
// about 15.6 ms. Where the system does not offer the setting, nothing changes.
void optOutOfTimerResolutionThrottling() noexcept;

class RunWorker {
  public:
    RunWorker(const ScrollEngine& engine, const QpcClock& clock, DeliveryPlatform& delivery,
              EngineObserver* observer = nullptr) noexcept
        : engine_(engine), clock_(clock), delivery_(delivery), observer_(observer), lookout_(delivery) {}

    // Starts a detached worker thread for the run and returns at once; false when the thread (or the memory
    // for the run) cannot be had, and then there is no run. The run's notches go to the window at cursorAt,
    // the cursor's place at the run's start as the caller has it. Nobody waits for a worker: each ends within
    // one tick of its stop signal, and the engine, clock and delivery it uses live as long as the process.
    // Called from the engine window's thread only; the first call also starts the cursor lookout, and where
    // that thread cannot be had, every run looks at the cursor on its own thread.
    bool startRun(const RunRequest& request, ScreenPoint cursorAt) noexcept;

  private:
    struct Job;
    static DWORD WINAPI threadMain(void* job) noexcept;
    void runOnThisThread(const RunRequest& request, ScreenPoint cursorAt, InjectionLookout* lookout) noexcept;

    const ScrollEngine& engine_;
    const QpcClock& clock_;
    DeliveryPlatform& delivery_;
    EngineObserver* observer_;
    CursorLookout lookout_;
    bool lookoutTried_ = false;
    bool lookoutRunning_ = false;
};

}  // namespace kiv::engine::win32
