// Programs a Windows test starts: the product beside the test program, test-only programs, tools.
#pragma once

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>

#include "win/handles.h"

namespace kiv::win::testing {

using namespace std::chrono_literals;

// The full path of a program built beside this test program.
std::string siblingProgram(const char* fileName);

// A process this test started; it is ended (by its handle) if it is still running when the owner goes away.
class ChildProcess {
  public:
    ChildProcess() = default;
    ChildProcess(ChildProcess&&) = default;
    ChildProcess& operator=(ChildProcess&&) = default;
    ~ChildProcess();

    // arguments are appended after the quoted program path, separated by one blank, exactly as given.
    static ChildProcess start(const std::string& program, const std::string& arguments);
    // As start, with the arguments given as the whole text after the program name (no blank added).
    static ChildProcess startRaw(const std::string& program, const std::string& rest);

    explicit operator bool() const noexcept { return static_cast<bool>(process_); }
    DWORD pid() const noexcept { return pid_; }
    // The exit code once the process has ended within limit; nothing while it runs.
    std::optional<DWORD> waitExit(std::chrono::milliseconds limit = 20s);
    bool running() const;
    // Whether the process came to wait for input in its message loop (its start done) within limit.
    bool waitUntilIdle(std::chrono::milliseconds limit) const;

  private:
    unique_handle process_;
    DWORD pid_ = 0;
};

// Runs a program to its end and returns its exit code (nothing when it did not end in time).
std::optional<DWORD> runToEnd(const std::string& program, const std::string& arguments,
                              std::chrono::milliseconds limit = 20s);

}  // namespace kiv::win::testing
