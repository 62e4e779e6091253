// Waiting for a program a test has started to be ready (its window, its shared record).
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "child_process.h"
#include "wait.h"

namespace kiv::win::testing {

// How long a start may take. A Wine program's start on a busy machine with two cores (the loader, the
// libraries read from disk, the first window) took more than the 10 s of an ordinary wait; a start that
// fails shows at once, since a program that ends before it is ready ends the wait.
inline constexpr std::chrono::milliseconds kStartLimit = 60s;

// Polls ready() until it holds; fails at once, with the exit code, when the process ends first, and after
// limit with how long it waited. what names the program in the message.
template <typename Ready>
::testing::AssertionResult waitForStart(ChildProcess& process, const std::string& what, Ready ready,
                                        std::chrono::milliseconds limit = kStartLimit) {
    if (!process)
        return ::testing::AssertionFailure()
               << what << " could not be started (error " << GetLastError() << ")";
    const auto started = std::chrono::steady_clock::now();
    bool ended = false;
    const bool up = waitUntil(
        [&] {
            if (ready()) return true;
            if (process.running()) return false;
            ended = !ready();  // what it did just before it ended still counts
            return true;
        },
        limit);
    if (up && !ended) return ::testing::AssertionSuccess();
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    if (ended)
        return ::testing::AssertionFailure() << what << " (pid " << process.pid() << ") ended with exit code "
                                             << process.waitExit(0ms).value_or(0) << " after "
                                             << waited.count() << " ms, before it was ready";
    return ::testing::AssertionFailure() << what << " (pid " << process.pid()
                                         << ") runs but was not ready after " << waited.count() << " ms";
}

}  // namespace kiv::win::testing
