// What the engine's Wine tests share: child processes, waiting with a deadline, the settings key.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "win/handles.h"
#include "win/testing/child_process.h"
#include "win/testing/wait.h"

namespace kiv::engine::testing {

using namespace std::chrono_literals;
using win::testing::ChildProcess;
using win::testing::runToEnd;
using win::testing::siblingProgram;
using win::testing::waitUntil;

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
// The "Excluded" list written as REG_MULTI_SZ into the real settings key, each name with its terminator; an
// empty list deletes the value. False when the registry refused.
bool writeExcluded(const std::vector<std::u16string>& names);

// How many values and subkeys a key holds; nothing when the key cannot be queried.
struct KeyCounts {
    DWORD values = 0;
    DWORD subkeys = 0;
};
std::optional<KeyCounts> keyCounts(HKEY key);

}  // namespace kiv::engine::testing
