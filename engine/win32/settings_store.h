// The user's hyper-scroll settings in the registry: read at start, followed by a watcher thread afterwards.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/scroll_engine.h"
#include "win/handles.h"

namespace kiv::engine::win32 {

inline constexpr char kSettingsPath[] = "Software\\ORVAPC\\Glidekit";

// One read of the four values, each restricted to REG_DWORD; a value of any other type counts as absent.
SettingsReads readSettings(HKEY root, const char* path) noexcept;

// One read of the "Excluded" list, as far as the value is sound (a value that is absent or of another type
// than REG_MULTI_SZ holds no names); nothing when it could not be read (out of memory, a system error), and
// then the engine keeps the list it has.
std::optional<std::vector<std::u16string>> readExcludedPrograms(HKEY root, const char* path) noexcept;

class SettingsStore {
  public:
    explicit SettingsStore(ScrollEngine& engine, HKEY root = HKEY_CURRENT_USER,
                           std::string path = kSettingsPath) noexcept;

    // Makes sure that the key exists (creating it writes no value) and reads the four values, the list of
    // programs without runs and the list of mice into the engine.
    void loadSettings() noexcept;

    // The watcher thread's body: one full pass over the four values and the lists per change notification of
    // the key, until the notification cannot be registered or waited for, or stop() is called. The engine
    // itself never stops it; its process ends it by exiting.
    void watchSettings() noexcept;
    // Ends the watcher's wait; false when the store has no way to stop it (its stop event could not be made).
    bool stop() noexcept;

    // Passes completed since the watcher started; a pass runs for every change, even one that alters nothing.
    std::uint32_t passes() const noexcept { return passes_.load(std::memory_order_acquire); }

  private:
    void readLists() noexcept;

    ScrollEngine& engine_;
    HKEY root_;
    std::string path_;
    win::unique_handle stopEvent_;
    std::atomic<std::uint32_t> passes_{0};
};

// The settings watcher as a thread of its own, started once and left blocked in its wait between changes.
class SettingsWatcher {
  public:
    explicit SettingsWatcher(SettingsStore& store) noexcept : store_(store) {}
    SettingsWatcher(const SettingsWatcher&) = delete;
    SettingsWatcher& operator=(const SettingsWatcher&) = delete;
    // Stops the thread and waits for it, so that the store it reads never goes away under it.
    ~SettingsWatcher();

    bool start() noexcept;

  private:
    static DWORD WINAPI threadMain(void* store) noexcept;

    SettingsStore& store_;
    win::unique_handle thread_;
};

}  // namespace kiv::engine::win32
