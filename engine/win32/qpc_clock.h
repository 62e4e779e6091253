// The engine's clock on the performance counter: microseconds since the clock was started.
#pragma once

#include <windows.h>

#include <cstdint>

#include "engine/engine_clock.h"

namespace kiv::engine::win32 {

class QpcClock {
  public:
    // Reads the counter's frequency and its value now; until then the clock stands at 0.
    void start() noexcept {
        LARGE_INTEGER frequency{}, counter{};
        if (!QueryPerformanceFrequency(&frequency) || !QueryPerformanceCounter(&counter)) return;
        clock_ = EngineClock(frequency.QuadPart, counter.QuadPart);
    }

    std::int64_t nowMicros() const noexcept {
        LARGE_INTEGER counter{};
        QueryPerformanceCounter(&counter);
        return clock_.microsAt(counter.QuadPart);
    }

  private:
    // Written once by the UI thread before any run's worker or the message loop starts.
    EngineClock clock_;
};

}  // namespace kiv::engine::win32
