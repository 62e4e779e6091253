// What the engine's Wine tests share: child processes, waiting with a deadline, the settings key.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "win/handles.h"

namespace kiv::engine::testing {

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

// The full path of a program built beside this test program.
std::string siblingProgram(const char* fileName);

// A process this test started; it is ended (by its handle) if it is still running when the owner goes away.
class ChildProcess {
  public:
    ChildProcess() = default;
    ChildProcess(ChildProcess&&) = default;
    ChildProcess& operator=(ChildProcess&&) = default;
    ~ChildProcess();

    // commandLine is appended after the quoted program path, separated by one blank, exactly as given.
    static ChildProcess start(const std::string& program, const std::string& arguments);
    // As start, with the arguments given as the whole text after the program name (no blank added).
    static ChildProcess startRaw(const std::string& program, const std::string& rest);

    explicit operator bool() const noexcept { return static_cast<bool>(process_); }
    DWORD pid() const noexcept { return pid_; }
    // The exit code once the process has ended within limit; nothing while it runs.
    std::optional<DWORD> waitExit(std::chrono::milliseconds limit = 20s);
    bool running() const;

  private:
    win::unique_handle process_;
    DWORD pid_ = 0;
};

// Runs a program to its end and returns its exit code (nothing when it did not end in time).
std::optional<DWORD> runToEnd(const std::string& program, const std::string& arguments,
                              std::chrono::milliseconds limit = 20s);

// reg.exe of the prefix: a write to the registry by another process.
bool reg(const std::string& arguments);

inline constexpr char kEngineClass[] = "ORVA_MOU_WHEELSCROLL";
inline constexpr char kEngineTitle[] = "ORVA_MOU_QSC4E31";
inline constexpr char kSettingsKey[] = "Software\\ORVAPC\\Glidekit";

HWND findEngine();
// Ends every engine instance left over by a failed test: the quit switch first.
void quitEngine();

// The four settings written as REG_DWORD into the real settings key; a value not given is deleted.
void writeSettings(std::optional<std::uint32_t> enabled, std::optional<std::uint32_t> threshold,
                   std::optional<std::uint32_t> speed, std::optional<std::uint32_t> stop);

// How many values and subkeys a key holds; nothing when the key cannot be queried.
struct KeyCounts {
    DWORD values = 0;
    DWORD subkeys = 0;
};
std::optional<KeyCounts> keyCounts(HKEY key);

}  // namespace kiv::engine::testing
