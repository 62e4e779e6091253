// Starting a process in the Windows tests.
#pragma once

#include <windows.h>

#include <cstdio>

namespace kiv::win::testing {

// Runs create, one call of CreateProcessA or CreateProcessW, and returns whether it started the process.
// Under load Wine now and then fails a start with ERROR_INTERNAL_ERROR, a failure of Wine's own that says
// nothing of the program: create then runs again, three times at most. Every other failure is the test's to
// see at once. Each failure is printed with what; GetLastError holds the last one's error.
template <typename Create>
bool startProcess(const char* what, Create create) {
    constexpr int kAttempts = 3;
    for (int attempt = 1;; ++attempt) {
        if (create()) return true;
        const DWORD error = GetLastError();
        std::fprintf(stderr, "starting %s failed with error %lu (attempt %d of %d)\n", what,
                     static_cast<unsigned long>(error), attempt, kAttempts);
        SetLastError(error);
        if (error != ERROR_INTERNAL_ERROR || attempt == kAttempts) return false;
    }
}

}  // namespace kiv::win::testing
