/*
 * Loads the engine's settings and two lists from one registry key and applies them again when that
 * key changes. The first load runs on the caller's thread; the watcher's own thread then sleeps on
 * a change event and a stop event. A change leads to a full reread, since the notification does
 * not say which value changed. The watcher's destructor sets the stop event and waits for the
 * thread.
 */
#include "settings_store.h"

#include <new>
#include <utility>

#include "win/mice_list.h"
#include "win/registry.h"

namespace kiv::engine::win32 {

namespace {

constexpr DWORD kNotifyFilter = REG_NOTIFY_CHANGE_LAST_SET | REG_NOTIFY_CHANGE_NAME;

// One registration signals the event for one change only, so watchSettings registers again after
// each pass. The call returns at once, and subkeys are not covered.
bool registerNotification(HKEY key, HANDLE event) noexcept {
    return RegNotifyChangeKeyValue(key, FALSE, kNotifyFilter, event, TRUE) == ERROR_SUCCESS;
}

}  // namespace

SettingsReads readSettings(HKEY root, const char* path) noexcept {
    SettingsReads reads;
    reads.threshold = win::registry::readDword(root, path, "Threshold");
    reads.speed = win::registry::readDword(root, path, "Speed");
    reads.stop = win::registry::readDword(root, path, "Stop");
    reads.enabled = win::registry::readDword(root, path, "Enabled");
    return reads;
}

std::optional<std::vector<std::u16string>> readExcludedPrograms(HKEY root, const char* path) noexcept {
    static_assert(common::kMultiStringType == REG_MULTI_SZ);
    const auto value = win::registry::readValueData(root, path, L"Excluded", common::kMaxExcludedValueBytes);
    if (!value) return std::nullopt;
    try {
        return common::parseExcludedValue(value->type, value->data);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

SettingsStore::SettingsStore(ScrollEngine& engine, HKEY root, std::string path) noexcept
    : engine_(engine),
      root_(root),
      path_(std::move(path)),
      stopEvent_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

void SettingsStore::loadSettings() noexcept {
    auto key = win::registry::openKey(root_, path_.c_str(),
                                      KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_ENUMERATE_SUB_KEYS);
    if (!key) key = win::registry::createKey(root_, path_.c_str(), KEY_WRITE);
    // Without a key every read fails and the engine keeps its start values.
    engine_.applyLoadedSettings(readSettings(root_, path_.c_str()));
    readLists();
}

void SettingsStore::readLists() noexcept {
    // No result leaves the list in force untouched, while an empty list that was read replaces it.
    if (auto names = win32::readExcludedPrograms(root_, path_.c_str()))
        engine_.excludedPrograms().replace(std::move(*names));
    if (auto ids = win::readMiceList(root_, path_.c_str())) engine_.listedMice().replace(std::move(*ids));
}

void SettingsStore::watchSettings() noexcept {
    auto key = win::registry::openKey(root_, path_.c_str(), KEY_NOTIFY);
    if (!key) return;
    win::unique_handle changed(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    if (!changed) return;
    if (!registerNotification(key.get(), changed.get())) return;

    const HANDLE waits[] = {changed.get(), stopEvent_.get()};
    // Without a stop event only the change is waited for; stop() then returns false and the
    // destructor does not wait for the thread.
    const DWORD waitCount = stopEvent_ ? 2 : 1;
    for (;;) {
        // Chosen before the wait: a report handled during the pass recomputes all parameters anyway.
        const ParameterCoefficients coefficients = engine_.watcherCoefficients();
        // With both events set the lower index wins, so a pending change is applied before the
        // stop ends the loop. A failed wait ends it too.
        if (WaitForMultipleObjects(waitCount, waits, FALSE, INFINITE) != WAIT_OBJECT_0) break;
        engine_.applySettingsChange(readSettings(root_, path_.c_str()), coefficients);
        readLists();
        // Counted after settings and lists are applied: a thread that reads the new count with
        // acquire order also sees this pass's writes.
        passes_.fetch_add(1, std::memory_order_release);
        if (!registerNotification(key.get(), changed.get())) break;
    }
}

bool SettingsStore::stop() noexcept {
    return stopEvent_ && SetEvent(stopEvent_.get());
}

SettingsWatcher::~SettingsWatcher() {
    // A watcher that cannot be told to stop is left to the end of the process.
    if (!thread_ || !store_.stop()) return;
    WaitForSingleObject(thread_.get(), INFINITE);
}

bool SettingsWatcher::start() noexcept {
    thread_.reset(CreateThread(nullptr, 0, &SettingsWatcher::threadMain, &store_, 0, nullptr));
    return static_cast<bool>(thread_);
}

DWORD WINAPI SettingsWatcher::threadMain(void* store) noexcept {
    static_cast<SettingsStore*>(store)->watchSettings();
    return 0;
}

}  // namespace kiv::engine::win32
