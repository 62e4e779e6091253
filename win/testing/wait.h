// Waiting in the Windows tests: for a condition, with a deadline, never for a fixed time.
#pragma once

#include <windows.h>

#include <chrono>

namespace kiv::win::testing {

using namespace std::chrono_literals;

// Polls done() until it holds or the deadline passes; pumps this thread's messages meanwhile.
template <typename Done>
bool waitUntil(Done done, std::chrono::milliseconds limit = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
}

}  // namespace kiv::win::testing
